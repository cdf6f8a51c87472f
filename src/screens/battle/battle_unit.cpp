/*
 * Looks up a unit's status effects, finds its image centre, and builds the bare strikers that
 * stand for damage without a unit.
 */
#include "screens/battle/battle_unit.h"

namespace game {

// An effect's place in kAbnormalityList is its index in abnormality, so both must keep the same
// order.
Abnormality* BattleUnit::abnormalityOf(std::string_view effect) {
    for (std::size_t i = 0; i < kAbnormalityList.size(); ++i)
        if (kAbnormalityList[i] == effect) return &abnormality[i];
    return nullptr;
}

const Abnormality* BattleUnit::abnormalityOf(std::string_view effect) const {
    return const_cast<BattleUnit*>(this)->abnormalityOf(effect);
}

platform::Point BattleUnit::imageCentre() const {
    platform::Point p{x, y};
    if (img) {
        p.x += img->x;
        p.y += img->y;
    }
    return p;
}

UnitPtr attackRecord(double attack) {
    auto r = std::make_shared<BattleUnit>(nullptr);
    r->striker = BattleUnit::Striker::AttackOnly;
    r->attack = attack;
    return r;
}

UnitPtr stateRecord() {
    auto r = std::make_shared<BattleUnit>(nullptr);
    r->striker = BattleUnit::Striker::StateOnly;
    return r;
}

}  // namespace game
