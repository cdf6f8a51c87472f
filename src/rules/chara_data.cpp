/*
 * Joins the three character tables into one record by number and derives the level cap, cost and
 * experience type from the rarity. The plain lookup is fully determined by the number;
 * getCharaData calls it and then fills a zero special or sp from the random source. Numbers given
 * as text are parsed first and take the same path.
 */
#include "rules/chara_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "core/text_utils.h"
#include "platform/random.h"
#include "rules/chara_table.h"

namespace game {
namespace {

template <class T>
const T* findByNo(std::span<const T> table, int no) {
    // The binary search relies on the table being sorted by number; an unsorted one would hide
    // rows.
    auto it = std::lower_bound(table.begin(), table.end(), no,
                               [](const T& row, int n) { return row.no < n; });
    if (it == table.end() || it->no != no) return nullptr;
    return &*it;
}

struct RareDerived {
    int expType;
    int cost;
    int lvmax;
};

RareDerived derivedFromRare(int rare) {
    switch (rare) {
        case 1:
            return {1, 3, 10};
        case 2:
            return {2, 6, 25};
        case 3:
            return {3, 10, 35};
        case 4:
            return {4, 15, 50};
        case 5:
            return {5, 25, 70};
        // Also reached by rarity 0, which a number without a row keeps.
        default:
            return {0, 50, 10};
    }
}

// Whole decimal numbers only ("13", " 13 ", "+13", "13.0"); anything else is no number.
std::optional<int> parseNo(std::string_view text) {
    text = trimmed(text);
    // from_chars does not accept a leading plus, so it is taken off here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // All the text must be used up: "1e3" stops at the "e" in fixed format and is refused, while
    // "13.0" passes and "12.5" fails on the floor test below.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value != std::floor(value)) return std::nullopt;
    // Checked before the cast, because converting a double outside the range of int is undefined.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

CharaRecord lookupCharaData(int no) {
    CharaRecord c;
    c.no = no;
    if (const auto* row = findByNo(chara_table::rows(), no)) {
        c.name = row->name;
        c.rare = row->rare;
        c.atb = row->atb;
        c.attackType = row->attackType;
        c.hp = row->hp;
        c.attack = row->attack;
        c.speed = row->speed;
        c.sp = row->sp;
        c.special = row->special;
        c.skill1 = row->skill1;
        c.skill1lv = row->skill1lv;
        c.skill2 = row->skill2;
        c.skill2lv = row->skill2lv;
        c.range = row->range;
        c.attackQty = row->attackQty;
    }
    if (const auto* lines = findByNo(chara_table::lines(), no)) {
        if (lines->spWord != nullptr) c.spWord = lines->spWord;
        if (lines->deadWord != nullptr) c.deadWord = lines->deadWord;
        std::vector<std::string> start;
        for (const char* line : lines->startWord) {
            if (line != nullptr) start.emplace_back(line);
        }
        // Left absent rather than set to an empty list, so a character has start lines only if
        // there is at least one.
        if (!start.empty()) c.startWord = std::move(start);
    }
    if (const auto* evol = findByNo(chara_table::evols(), no)) {
        CharaEvol e;
        e.after = evol->after;
        for (int m : evol->mat) {
            // 0 marks an unused slot and is dropped, so the list holds real materials only.
            if (m != 0) e.mat.push_back({m});
        }
        c.evol = std::move(e);
    }
    if (no > 0) {
        // No row carries its own values, so all three always follow the rarity.
        const RareDerived d = derivedFromRare(c.rare);
        c.expType = d.expType;
        c.cost = d.cost;
        c.lvmax = d.lvmax;
    }
    return c;
}

CharaRecord getCharaData(platform::Random& rng, int no) {
    CharaRecord c = lookupCharaData(no);
    // Special is drawn before sp, and each only when it is 0. Swapping or adding draws would
    // change what a given random sequence yields here and afterwards.
    if (c.special == 0) c.special = static_cast<int>(rng.intIn(1, 13));
    if (c.sp == 0) c.sp = static_cast<int>(rng.intIn(1, 13));
    return c;
}

CharaRecord getCharaData(platform::Random& rng, std::string_view no) {
    return getCharaData(rng, parseNo(no).value_or(0));
}

}  // namespace game
