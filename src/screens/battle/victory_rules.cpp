/*
 * Works out what a finished battle earns from plain numbers and JSON rows, without drawing, saving
 * or changing shared state. A clear's stars give the multiplier that multipliedGold applies, and
 * improvedStars tells whether the stored star list needs a new text. For a score battle, raidScore
 * gives the points and scoreTiers picks the gifts that a total has reached. Numbers in JSON are
 * read through numberField, so an absent one counts as 0.
 */
#include "screens/battle/victory_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/rows/row_descriptor.h"
#include "rules/rule_formulas.h"
#include "rules/unit_growth.h"
#include "screens/battle/json_fields.h"

namespace game {

double numberField(const platform::Json& j, const char* key) {
    return keyNumber(j, key).value_or(0);
}

// With 4 map rows, b needs turn 5 or less, as 4 x 1.5 is 6 and must not be reached. Three stars
// double the gold, two give 1.5 times, one or none leave it.
Stars starsOf(int enemyBuster, int enemyMax, int turn, int mapRows, int deadCount) {
    Stars s;
    s.a = enemyBuster >= enemyMax;
    s.b = turn < mapRows * 1.5;
    s.c = deadCount == 0;
    s.bonus = int(s.a) + int(s.b) + int(s.c);
    s.multiplier = s.bonus == 3 ? 2 : s.bonus == 2 ? 1.5 : 1;
    return s;
}

std::int64_t multipliedGold(std::int64_t gold, double multiplier) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(gold) * multiplier));
}

LevelGain gainExp(std::int64_t lv, std::int64_t exp, std::int64_t power, std::int64_t gain) {
    LevelGain g{lv, exp + gain, power, false};
    const std::int64_t need = getExpTable(1, static_cast<int>(lv));
    // With a need of 100, 80 + 50 leaves 30 in the next level. The test runs once, so a rest that
    // would cover a further level stays in exp. A need of 0 or below gives no level.
    if (need > 0 && need <= g.exp) {
        g.lv = lv + 1;
        g.exp -= need;
        g.power = getPower(g.lv);
        g.rose = true;
    }
    return g;
}

// For stage 5 and bonus 2, "2,0,3" is filled up with zeros and becomes "2,0,3,0,2". An unreadable
// entry counts as 0.
std::optional<std::string> improvedStars(const std::string& data, int stage, int bonus) {
    std::vector<std::string> parts;
    std::stringstream in(data.empty() ? "0" : data);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    if (stage < 1) return std::nullopt;
    while (static_cast<int>(parts.size()) < stage) parts.push_back("0");
    long long stored = 0;
    try {
        stored = std::stoll(parts[stage - 1]);
    } catch (...) {
        stored = 0;
    }
    if (stored >= bonus) return std::nullopt;
    parts[stage - 1] = std::to_string(bonus);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
}

RaidScore raidScore(double base, double limit, int turn, int deadCount) {
    RaidScore r;
    const double half = std::ceil(limit * 0.5);
    // At a limit of 20, half is 10: turn 1 gives 2, turn 6 gives 1.5, and from turn 10 on m stays
    // 1.
    if (turn < half) r.m = 2 - (turn - 1) / half;
    const auto s = static_cast<std::int64_t>(std::ceil(base * r.m));
    std::int64_t p = static_cast<std::int64_t>(deadCount) * turn;
    // The penalty may not eat the whole score: 500 points against a penalty of 600 make the
    // penalty 400, and 100 are added.
    if (s <= p) p = s - 100;
    r.p = p;
    r.s = s - p;
    return r;
}

std::string significant14(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

std::vector<platform::Json> sortedByI(const platform::Json& list) {
    std::vector<platform::Json> sorted;
    if (!list.is_array()) return sorted;
    for (const auto& t : list)
        if (t.is_object()) sorted.push_back(t);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return numberField(a, "i") < numberField(b, "i");
    });
    return sorted;
}

TiersReached scoreTiers(const platform::Json& tiers, std::int64_t total, std::int64_t position) {
    TiersReached out{{}, position};
    const std::vector<platform::Json> sorted = sortedByI(tiers);
    for (size_t k = 1; k <= sorted.size(); ++k) {
        const platform::Json& t = sorted[k - 1];
        // From position 1, tiers at 100, 500 and 1000 and a total of 600 give the second gift
        // alone and position 2, so a tier already passed gives nothing again.
        if (numberField(t, "score") <= static_cast<double>(total) &&
            out.position < static_cast<std::int64_t>(k)) {
            out.gifts.push_back(t.contains("gift") ? t["gift"] : platform::Json::object());
            out.position = static_cast<std::int64_t>(k);
        }
    }
    return out;
}

std::vector<BulletinLine> newsBoard(const platform::Json& rows, BulletinLine added) {
    std::vector<BulletinLine> lines;
    if (rows.is_array()) {
        for (const auto& r : rows) {
            if (!r.is_object()) continue;
            lines.push_back(
                {0, fieldText(r, "data"), static_cast<std::int64_t>(numberField(r, "modified"))});
        }
    }
    lines.push_back(std::move(added));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.modified > b.modified; });
    if (lines.size() > 10) lines.resize(10);
    // Ids follow the place after sorting, so a row's number changes as newer lines push it down.
    for (size_t i = 0; i < lines.size(); ++i) lines[i].id = static_cast<std::int64_t>(i + 1);
    return lines;
}

}  // namespace game
