/*
 * Computes levels, experience and battle values from a character's record and a level. The curve
 * in getExpTable drives gainExp, while growth gives hit points and attack through setCharaPrams.
 * The makeParams forms for a map and a list only find the unit and then pass it to the first form,
 * which joins the record, the grown values and the level gates into one result.
 */
#include "rules/unit_growth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/text_utils.h"
#include "rules/chara_data.h"

namespace game {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// The cap a character without a record would have (rarity 0).
constexpr int kDefaultLvmax = 10;
constexpr int kDefaultCost = 50;

// The limits are tested before the cast because converting a double outside the range of int is
// undefined.
int ceilToInt(double v) {
    const double c = std::ceil(v);
    if (c >= kIntMax) return kIntMax;
    if (c <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(c);
}

// Each step on the result of the one before, in double precision: the rounding up at the end
// decides boundary levels (character 199's attack at level 34 is 799, not 798).
int growth(int base, int rare, double bonus, int lv) {
    // The factor lv - 1 makes level 1 give the base itself, whatever the rarity; at level 100
    // about base x f has been added.
    double f = rare * 0.1;
    f = f + bonus;
    double v = base * f;
    v = v / 99;
    v = v * (lv - 1);
    v = v + base;
    return ceilToInt(v);
}

}  // namespace

// Type 1 at level 1 gives 20 + 2.9^1.4, about 24.44, so 25. The result is at least 15 for any
// input, and gainExp relies on it being above 0.
int getExpTable(int t, int lv) {
    const double type = std::max(t, 0);
    const double level = std::max(lv, 0);
    const double p = std::pow(level, 1.2);
    const double q = 2.9 * ((type + 1) * 0.5) * p;
    const double s = std::pow(q, 1.4);
    return ceilToInt(5 * (type + 3) + s);
}

int getExpTable(std::string_view t, int lv) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return getExpTable(wholeNumber(t).value_or(0), lv);
}

CharaPrams setCharaPrams(int no, int lv) {
    const CharaRecord c = lookupCharaData(no);
    return {growth(c.hp, c.rare, 7, lv), growth(c.attack, c.rare, 10, lv)};
}

int getSpGetLv(int no) {
    return 5 + 5 * lookupCharaData(no).rare;
}

int getLvCap(const UnitRecord& unit) {
    // The sum is held between 0 and the largest int before it is narrowed. A character without an
    // lvmax and with 5 limit breaks gets 15.
    const long long cap =
        lookupCharaData(static_cast<int>(unit.no)).lvmax.value_or(kDefaultLvmax) + unit.limit;
    return static_cast<int>(std::clamp<long long>(cap, 0, kIntMax));
}

LevelProgress gainExp(int t, LevelProgress from, long long gained, std::optional<int> cap) {
    // A negative gain counts as 0, and the wider type keeps the sum from overflowing int.
    long long exp = static_cast<long long>(from.exp) + std::max(gained, 0LL);
    int lv = from.lv;
    // On curve 1, level 1 with 10 experience and 20 gained holds 30: it pays 25 to reach level 2
    // and stops with 5, as the next need is 35. Without a cap the loop still ends, because each
    // need paid is above 0.
    while (!cap || lv < *cap) {
        const int need = getExpTable(t, lv);
        if (exp < need) break;
        exp -= need;
        ++lv;
    }
    return {lv, static_cast<int>(std::min<long long>(exp, kIntMax))};
}

UnitParams makeParams(platform::Random& rng, UnitType kind, const UnitEntry& unit,
                      UnitIndex index) {
    const CharaRecord c = getCharaData(rng, unit.no);
    const CharaPrams prams = setCharaPrams(unit.no, unit.lv);
    UnitParams p;
    p.index = std::move(index);
    p.type = kind;
    p.name = c.name;
    p.no = c.no;
    p.lv = unit.lv;
    p.limit = unit.limit;
    p.hp = prams.hp;
    p.attack = prams.attack;
    p.speed = c.speed;
    p.range = c.range;
    p.cost = c.cost.value_or(kDefaultCost);
    p.skill1 = unit.lv >= c.skill1lv ? c.skill1 : 0;
    p.skill2 = unit.lv >= c.skill2lv ? c.skill2 : 0;
    // For rarity 3 the gate is 5 + 15 = 20, so level 19 gives 0 and level 20 the record's special.
    p.special = unit.lv >= getSpGetLv(unit.no) ? c.special : 0;
    return p;
}

std::optional<UnitParams> makeParams(platform::Random& rng, UnitType kind,
                                     const std::map<std::string, UnitRecord>& units,
                                     const std::string& key) {
    const auto it = units.find(key);
    if (it == units.end()) return std::nullopt;
    const UnitRecord& unit = it->second;
    const UnitEntry entry{static_cast<int>(unit.no), static_cast<int>(unit.lv),
                          static_cast<int>(unit.limit)};
    return makeParams(rng, kind, entry, key);
}

std::optional<UnitParams> makeParams(platform::Random& rng, UnitType kind,
                                     const std::vector<UnitEntry>& units, int key) {
    // The test for less than 1 comes first, so the cast to an unsigned type never sees a negative
    // key.
    if (key < 1 || static_cast<std::size_t>(key) > units.size()) return std::nullopt;
    return makeParams(rng, kind, units[static_cast<std::size_t>(key) - 1], key);
}

}  // namespace game
