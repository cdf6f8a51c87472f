/*
 * Pure calculations for the score battle: each function works on its arguments alone and keeps no
 * state between calls. Stored numbers are first brought into range, so zero or out-of-range
 * positions and levels still give a usable boss or pair. Gift lists are turned into display rows
 * whose positions and ranks come from the order of the tiers.
 */
#include "screens/quest/raid_rules.h"

#include <cmath>

#include "core/text_data.h"
#include "screens/battle/victory_rules.h"

namespace game {

using platform::Json;

namespace {

std::int64_t whole(const Json& obj, const char* key) {
    return static_cast<std::int64_t>(numberField(obj, key));
}

std::string n(std::int64_t v) {
    return std::to_string(v);
}

}  // namespace

std::int64_t raidBossScore(double base, std::int64_t level) {
    // Two rounded steps, never one fused multiply-add, which would round otherwise.
    const volatile double factor = static_cast<double>(level - 1) * 0.1 + 1;
    const volatile double product = factor * base;
    return static_cast<std::int64_t>(std::ceil(product));
}

std::optional<RaidBoss> bossOfTheMoment(const std::vector<Json>& bosses, std::int64_t next,
                                        std::int64_t nextLv) {
    if (bosses.empty()) return std::nullopt;
    RaidBoss b;
    // Only a `next` of 0 becomes 1 silently; a negative one or one past the end also sets
    // indexReset. With three bosses, 0 gives index 1 without the flag and 5 gives index 1 with it.
    b.index = next == 0 ? 1 : next;
    if (b.index < 1 || b.index > static_cast<std::int64_t>(bosses.size())) {
        b.index = 1;
        b.indexReset = true;
    }
    b.level = nextLv <= 0 ? 1 : nextLv;
    // A copy, so the scaling below leaves the caller's list at its base values.
    b.entry = bosses[static_cast<std::size_t>(b.index - 1)];
    // Growth counts the levels above the first: hp 500 with addhp 50 is 500 at level 1 and 650 at
    // level 4.
    const std::int64_t above = b.level - 1;
    b.entry["lv"] = b.level;
    b.entry["hp"] = whole(b.entry, "hp") + whole(b.entry, "addhp") * above;
    b.entry["attack"] = whole(b.entry, "attack") + whole(b.entry, "addattack") * above;
    b.entry["score"] = raidBossScore(numberField(b.entry, "score"), b.level);
    return b;
}

RaidPair refreshPair(const std::function<long long(long long, long long)>& draw,
                     std::int64_t bossCount, std::int64_t win, RaidPair before) {
    const std::int64_t bosses = std::max<std::int64_t>(1, bossCount);
    const std::int64_t levels = std::max<std::int64_t>(1, win + 1);
    // Draws start at 1, so a stored 0 must become 1 first. Otherwise a before of (0, 0) would
    // never equal a drawn (1, 1), and the boss just shown could come back.
    if (before.next < 1 || before.next > bosses) before.next = 1;
    if (before.nextLv < 1) before.nextLv = 1;
    RaidPair pair;
    // One pair in all: nothing else to draw.
    if (bosses * levels == 1) return pair;
    // At least two pairs exist here, so one always differs from `before`. With two bosses and one
    // level, a before of (1, 1) leaves only (2, 1).
    do {
        pair.next = draw(1, bosses);
        pair.nextLv = draw(1, levels);
    } while (pair == before);
    return pair;
}

std::vector<ScoreGiftRow> scoreGiftRows(const std::vector<Json>& tiers, bool filter,
                                        std::int64_t total, std::int64_t gift) {
    std::vector<ScoreGiftRow> rows;
    for (std::size_t k = 0; k < tiers.size(); ++k) {
        const std::int64_t score = whole(tiers[k], "score");
        // A score equal to the total counts as reached. Tiers of 100, 200 and 300 with a total of
        // 200 leave only the last, which keeps position 3 because positions count the unfiltered
        // list.
        if (filter && score <= total) continue;
        const auto position = static_cast<std::int64_t>(k + 1);
        rows.push_back({position, score, tiers[k].value("gift", Json::object()), position <= gift});
    }
    return rows;
}

std::vector<RankGiftRange> rankGiftRanges(const std::vector<Json>& tiers, std::string_view lang) {
    std::vector<RankGiftRange> out;
    std::int64_t first = 1;
    for (const Json& t : tiers) {
        RankGiftRange r;
        r.first = first;
        // Quantities of 1 and 9 give ranks 1 to 1, then 2 to 10, and the next tier starts at 11.
        r.last = std::max<std::int64_t>(1, first + whole(t, "rankqty") - 1);
        r.heading = r.first == r.last
                        ? getTextData("raid.rank", lang, {n(r.first)})
                        : getTextData("raid.rankRange", lang, {n(r.first), n(r.last)});
        const Json gifts = t.value("gift", Json::array());
        if (gifts.is_array()) r.gifts = gifts;
        out.push_back(std::move(r));
        first = r.last + 1;
    }
    return out;
}

// A missing column, a null and an empty text all count as an empty list with `ok` true. A value
// that is already an array is taken as it is, and only a text goes through the parser.
JsonList jsonListOf(const Json& row, const char* column) {
    JsonList out;
    if (!row.is_object() || !row.contains(column) || row[column].is_null()) return out;
    const Json& v = row[column];
    Json parsed = v;
    if (v.is_string()) {
        if (v.get<std::string>().empty()) return out;
        parsed = platform::parseJsonValue(v.get<std::string>());
    }
    if (parsed.is_discarded() || !parsed.is_array()) {
        out.ok = false;
        return out;
    }
    out.list = std::move(parsed);
    return out;
}

std::string rankIcon(std::int64_t rank) {
    return "image/score/icon_rank_" + n(rank >= 1 && rank <= 3 ? rank : 0) + ".png";
}

}  // namespace game
