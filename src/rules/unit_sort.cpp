/*
 * Orders unit lists by a text key and gives the number shown on a token for some of those orders.
 * A key is resolved by findRule into a base rule and a direction, and valueOf turns a unit into
 * one integer for that rule. Both sortFunc and sortAddView go through these two, so a badge shows
 * the same value the list is sorted by. The rule table also feeds getSortType, which makes its row
 * order part of the stored format.
 */
#include "rules/unit_sort.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/unit_growth.h"

namespace game {

namespace {

enum class SortValue { Index, Atb, Hp, Attack, Speed, Cost, Lv, Rare, Lock };

struct SortRule {
    std::string_view key;
    std::string_view name;
    SortValue value;
    // Ties on the value: lower character numbers first when true.
    bool tiesAscending;
};

// The ascending keys in their stored positions 1-9; the descending key of each (its key + "d")
// stands nine positions later and is its exact reverse. The attribute and lock orders break ties
// the other way round from the value orders.
constexpr std::array<SortRule, 9> kBaseRules{{
    {"get", "入手順", SortValue::Index, true},
    {"type", "属性", SortValue::Atb, true},
    {"hp", "HP", SortValue::Hp, false},
    {"attack", "攻撃力", SortValue::Attack, false},
    {"speed", "素早さ", SortValue::Speed, false},
    {"cost", "コスト", SortValue::Cost, false},
    {"lv", "レベル", SortValue::Lv, false},
    {"rare", "レア", SortValue::Rare, false},
    {"lock", "ロック", SortValue::Lock, true},
}};

struct FoundRule {
    SortRule rule;
    bool descending = false;
};

std::optional<FoundRule> findRule(std::string_view key) {
    for (const SortRule& rule : kBaseRules) {
        if (key == rule.key) return FoundRule{rule, false};
        // The length test allows exactly one extra letter. Thus "speed", which itself ends in d,
        // is only matched whole as the ascending key, and "speedd" is its descending one.
        if (key.size() == rule.key.size() + 1 && key.starts_with(rule.key) && key.back() == 'd') {
            return FoundRule{rule, true};
        }
    }
    return std::nullopt;
}

// Gives the ascending sort value; direction is applied by the caller. The lock marks matter for
// the lock order alone.
std::int64_t valueOf(SortValue value, const UnitRecord& unit, const LockMarks& lock) {
    const int no = static_cast<int>(unit.no);
    const int lv = static_cast<int>(unit.lv);
    switch (value) {
        case SortValue::Index:
            return unit.index;
        case SortValue::Atb:
            return lookupCharaData(no).atb;
        case SortValue::Hp:
            return setCharaPrams(no, lv).hp;
        case SortValue::Attack:
            return setCharaPrams(no, lv).attack;
        case SortValue::Speed:
            return lookupCharaData(no).speed;
        case SortValue::Cost:
            return charaCost(no);
        case SortValue::Lv:
            return unit.lv;
        case SortValue::Rare:
            return lookupCharaData(no).rare;
        case SortValue::Lock: {
            // Protected units come first in the ascending order.
            const auto it = lock.find(std::to_string(unit.index));
            // A mark that is present but false counts as unprotected, the same as no mark.
            return it != lock.end() && it->second ? 0 : 1;
        }
    }
    return 0;
}

}  // namespace

std::vector<SortType> getSortType() {
    std::vector<SortType> types;
    types.reserve(kBaseRules.size() * 2);
    // Two passes, so that the ascending keys fill positions 1 to 9 and the descending ones 10 to
    // 18: "get" is 1 and "getd" is 10. Merging the loops would change what stored positions mean.
    for (const SortRule& rule : kBaseRules)
        types.push_back({std::string(rule.name), std::string(rule.key)});
    for (const SortRule& rule : kBaseRules) {
        types.push_back({std::string(rule.name), std::string(rule.key) + "d"});
    }
    return types;
}

bool sortFunc(std::vector<UnitRecord>& units, std::string_view key, const LockMarks& lock) {
    const auto found = findRule(key);
    if (!found) return false;
    struct Keyed {
        std::int64_t value;
        std::int64_t no;
        // The unit's position in the input, used to fetch it once the order is known.
        std::size_t at;
    };
    // Each unit's value once: the parameter orders derive the unit's growth.
    std::vector<Keyed> keyed;
    keyed.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        keyed.push_back({valueOf(found->rule.value, units[i], lock), units[i].no, i});
    }
    const bool valueAscending = !found->descending;
    // Descending flips the tie order too. For "hp" both flags are false, so higher numbers come
    // first on a tie; for "hpd" they differ, so lower numbers do.
    const bool noAscending = found->rule.tiesAscending != found->descending;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.value != b.value) return valueAscending ? a.value < b.value : a.value > b.value;
        if (a.no != b.no) return noAscending ? a.no < b.no : a.no > b.no;
        // Equal value and number leave the order to the stable sort, so such units keep their
        // incoming order in both directions.
        return false;
    });
    std::vector<UnitRecord> sorted;
    sorted.reserve(units.size());
    // Units are copied by position into a new list, because overwriting `units` during the loop
    // would lose entries still to be read.
    for (const Keyed& k : keyed) sorted.push_back(units[k.at]);
    units = std::move(sorted);
    return true;
}

std::optional<int> sortAddView(const std::map<std::string, UnitRecord>& units, std::string_view key,
                               std::int64_t index) {
    const auto found = findRule(key);
    if (!found) return std::nullopt;
    const SortValue value = found->rule.value;
    // Only the rule's value is asked, not its direction, so "hp" and "hpd" both give a badge.
    if (value != SortValue::Hp && value != SortValue::Attack && value != SortValue::Speed) {
        return std::nullopt;
    }
    const auto it = units.find(std::to_string(index));
    if (it == units.end()) return std::nullopt;
    return static_cast<int>(valueOf(value, it->second, {}));
}

}  // namespace game
