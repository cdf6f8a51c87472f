#pragma once

// One occupant of the battle grid: a party unit, an enemy, the boss or a block. It is the
// display group that shows the unit and the record of its battle state; its x and y are its
// point in map space, from which its cell is read.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unit_type.h"
#include "core/widgets.h"
#include "platform/display.h"
#include "rules/range_patterns.h"

namespace game {

// One status effect of a unit.
struct Abnormality {
    int turn = 0;
    double plus = 0;
    bool operator==(const Abnormality&) const = default;
};

// The five status effects in their fixed order.
inline constexpr std::array<std::string_view, 5> kAbnormalityList = {
    "Confine", "AttackSupport", "Poison", "Paralysis", "Stranded"};

// (type, index) names a unit in the cells; two occupants are the same unit when both match.
struct UnitId {
    UnitType type = UnitType::none;
    int index = 0;
    bool operator==(const UnitId&) const = default;
};

class BattleUnit : public platform::Group {
  public:
    explicit BattleUnit(platform::Stage* stage) : platform::Group(stage) {}

    UnitId id() const { return {type, index}; }
    bool isSame(const BattleUnit& other) const { return id() == other.id(); }
    bool living() const { return exists() && hp > 0; }
    bool isParty() const { return type == UnitType::player; }
    // Enemies and the boss.
    bool isFoe() const { return type == UnitType::enemy || type == UnitType::boss; }

    // The named status effect, or nullptr for a name outside the list.
    Abnormality* abnormalityOf(std::string_view name);
    const Abnormality* abnormalityOf(std::string_view name) const;

    UnitType type = UnitType::none;
    int index = 0;
    int dataNo = 0;
    int no = 0;
    double hp = 0;
    double maxhp = 0;
    int lv = 0;
    double attack = 0;
    int speed = 0;
    // Absent where the kind has no such slot (the boss has those its entry names).
    std::optional<int> skill1, skill2, skill3, skill4;
    int atb = 0;
    int special = 0;
    double sp = 0;
    double spMax = 0;

    RangeCells range;
    std::shared_ptr<platform::Group> rangeImage;
    // By slot 1..4; slots a unit lacks stay empty.
    std::array<std::optional<RangeCells>, 5> skillRange;
    std::array<std::shared_ptr<platform::Group>, 5> skillRangeImage;
    std::optional<RangeCells> specialRange;
    std::shared_ptr<platform::Group> specialRangeImage;

    Gauge hpGauge;
    std::shared_ptr<platform::DisplayObject> img;
    std::shared_ptr<platform::Rect> white;
    std::shared_ptr<platform::Group> abtGroup;
    std::shared_ptr<platform::Group> auraGroup;
    std::array<Abnormality, kAbnormalityList.size()> abnormality{};
    // The icon of each state, shown in abtGroup while it is active.
    std::array<std::shared_ptr<platform::Group>, kAbnormalityList.size()> abnormalityImage{};

    // The boss's home cell: the map's boss mark.
    int dx = 0;
    int dy = 0;

    // Being slid to another cell: it cannot be struck meanwhile.
    bool move = false;
    std::optional<int> nextX, nextY;

    // The image centre, where shots and distances are measured from.
    platform::Point imageCentre() const;

    // What a striker carries: a unit everything, the bare records of plain damage less.
    enum class Striker { Unit, AttackOnly, StateOnly };
    Striker striker = Striker::Unit;

    // The full-gauge aura, the downed marker and the running cue of each kind.
    std::shared_ptr<platform::Group> spImage;
    std::shared_ptr<platform::DisplayObject> deadImage;
    std::shared_ptr<platform::Group> healEffect, supportEffect, supportSkillEffect,
        shieldSkillEffect, skillEffect;
};

using UnitPtr = std::shared_ptr<BattleUnit>;
using UnitList = std::vector<UnitPtr>;

// A striker that is no unit: plain damage of `attack` (poison, traps, shared or reflected
// damage), or a strike that carries only an empty state table (some skill strikes). Neither
// is on the field.
UnitPtr attackRecord(double attack);
UnitPtr stateRecord();

}  // namespace game
