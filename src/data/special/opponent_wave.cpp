/*
 * Takes a snapshot of the opponents at construction and later strikes those that were up then and
 * stand at the moment of the blow. The list and the flags for units down at the start share one
 * index. Both are held through shared pointers to const data, so copies of a wave kept in
 * callbacks work on the same snapshot.
 */
#include "data/special/opponent_wave.h"

#include <utility>

namespace game {

namespace {

bool stands(const UnitPtr& u) {
    return u && u->exists() && u->hp > 0;
}

}  // namespace

OpponentWave::OpponentWave(const SpecialFiring& firing, bool ownAttribute)
    : f_(firing),
      list_(std::make_shared<const UnitList>(firing.opponents())),
      ownAttribute_(ownAttribute) {
    std::vector<bool> down;
    for (const UnitPtr& u : *list_) down.push_back(!stands(u));
    downAtStart_ = std::make_shared<const std::vector<bool>>(std::move(down));
}

bool OpponentWave::standsAt(std::size_t i) const {
    return !(*downAtStart_)[i] && stands((*list_)[i]);
}

UnitList OpponentWave::standing() const {
    UnitList out;
    for (std::size_t i = 0; i < list_->size(); ++i)
        if (standsAt(i)) out.push_back((*list_)[i]);
    return out;
}

// Tests only whether the target stands now; the flag for being down at the start is applied by
// operator() and standsAt, not here.
void OpponentWave::strike(const UnitPtr& target) const {
    if (!stands(target)) return;
    if (ownAttribute_)
        f_.hit(target, f_.user->attack * f_.record.power, f_.user->atb);
    else
        f_.strike(target);
}

void OpponentWave::operator()() const {
    for (std::size_t i = 0; i < list_->size(); ++i)
        if (!(*downAtStart_)[i]) strike((*list_)[i]);
}

platform::Point stagePoint(const SpecialFiring& f, double x, double y) {
    const platform::Point centre = f.stageCentre();
    // Stage point (160, 240) gives the centre itself, and (0, 0) the point 160 left of it and 240
    // above.
    return {centre.x - 160 + x, centre.y - 240 + y};
}

}  // namespace game
