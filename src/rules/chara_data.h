#pragma once

// The fixed catalogue of every character a unit can be.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Random;
}

namespace game {

struct EvolMaterial {
    int no = 0;  // character number; one owned unit is used up per entry
    bool operator==(const EvolMaterial&) const = default;
};

struct CharaEvol {
    int after = 0;  // the character the unit becomes
    std::vector<EvolMaterial> mat;
    bool operator==(const CharaEvol&) const = default;
};

struct CharaRecord {
    int no = 0;
    std::string name;  // empty for a number without a record
    int rare = 0;
    int atb = 0;         // 0 none, 1 fire, 2 water, 3 wood, 4 light, 5 dark
    int attackType = 0;  // 0: does not attack
    int hp = 0;          // at level 1
    int attack = 0;      // at level 1
    int speed = 0;
    int sp = 0;  // special gauge size
    int special = 0;
    int skill1 = 0;
    int skill1lv = 0;
    int skill2 = 0;  // 0: no second skill
    int skill2lv = 0;
    int range = 0;  // number of the normal-attack script "data.attack.N"
    int attackQty = 0;
    std::optional<std::string> spWord;
    std::optional<std::string> deadWord;
    std::optional<std::vector<std::string>> startWord;
    std::optional<CharaEvol> evol;
    // From the rarity; absent for numbers of 0 and below.
    std::optional<int> expType;
    std::optional<int> cost;
    std::optional<int> lvmax;

    bool operator==(const CharaRecord&) const = default;
};

// A new record on every call; the caller owns it. A number without a record gives the empty
// record with a special and sp each drawn from 1 to 13 (special first), anew on every call.
CharaRecord getCharaData(platform::Random& rng, int no);

// Server rows deliver numbers as text. Decimal text gives the record of its number; any other
// text is read as 0, which has no character.
CharaRecord getCharaData(platform::Random& rng, std::string_view no);

// The record before the random fill of a missing special and sp (they stay 0): for rules that
// read only the fixed columns and must not draw.
CharaRecord lookupCharaData(int no);

}  // namespace game
