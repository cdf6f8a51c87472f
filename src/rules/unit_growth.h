#pragma once

// Growth of units and of the player: the experience curve, hit points and attack by level,
// when the special becomes usable, level caps, and the parameter record screens and the
// battle see one unit through.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/server_rows.h"
#include "core/unit_type.h"

namespace platform {
class Random;
}

namespace game {

// What makeParams reads of a unit: an owned unit (UnitRecord, which always has its limit
// breaks) or a helper, enemy or preview built from a character number and a level, which has
// none.
struct UnitEntry {
    int no = 0;
    int lv = 0;
    std::optional<int> limit;
    bool operator==(const UnitEntry&) const = default;
};

// The key the unit was found under: a unit index or enemy-map key as text, or a list
// position counted from 1.
using UnitIndex = std::variant<int, std::string>;

struct UnitParams {
    UnitIndex index;
    UnitType type = UnitType::none;  // player, enemy or boss
    std::string name;
    int no = 0;
    int lv = 0;
    std::optional<int> limit;
    int hp = 0;
    int attack = 0;
    int speed = 0;
    int range = 0;
    int cost = 0;
    int skill1 = 0;   // 0 below the skill's level
    int skill2 = 0;   // 0 below the skill's level or without a second skill
    int special = 0;  // 0 below getSpGetLv
    bool operator==(const UnitParams&) const = default;
};

struct CharaPrams {
    int hp = 0;
    int attack = 0;
    bool operator==(const CharaPrams&) const = default;
};

// Experience needed to go from `lv` to `lv` + 1 on curve `t` (1 for the player, the
// character's expType for a unit). Curve types below 0 are read as 0, the type of a
// character number without a record.
int getExpTable(int t, int lv);
// The curve type as decimal text, as server rows give it; other text reads as 0.
int getExpTable(std::string_view t, int lv);

// Hit points and attack of character `no` at level `lv`; 0 and 0 without a record.
CharaPrams setCharaPrams(int no, int lv);

// Lowest level at which a unit of character `no` can use its special: 5 + 5 x rarity.
int getSpGetLv(int no);

// Level cap of an owned unit: its character's lvmax plus its limit breaks.
int getLvCap(const UnitRecord& unit);

struct LevelProgress {
    int lv = 0;
    int exp = 0;
    bool operator==(const LevelProgress&) const = default;
};

// Adds `gained` experience on curve `t`: while the experience reaches the need of the current
// level and the level is below `cap` (none for the player), the need is paid and the level
// rises. Experience beyond a cap stays where it is.
LevelProgress gainExp(int t, LevelProgress from, long long gained, std::optional<int> cap);

// UnitParams of `unit`, found under `index`; `kind` is copied into `type`. Draws only for a
// character number without a record (its special).
UnitParams makeParams(platform::Random& rng, UnitType kind, const UnitEntry& unit, UnitIndex index);

// The same for the unit under `key` of UNITS (keyed by unit index as text); nothing when no
// unit stands there.
std::optional<UnitParams> makeParams(platform::Random& rng, UnitType kind,
                                     const std::map<std::string, UnitRecord>& units,
                                     const std::string& key);

// The same for position `key` (from 1) of a list (a helper or a preview, key 1); nothing
// when the position is outside the list.
std::optional<UnitParams> makeParams(platform::Random& rng, UnitType kind,
                                     const std::vector<UnitEntry>& units, int key);

}  // namespace game
