#pragma once

// The opponents that a strike-on-all special reaches: listed once when it is fired and never
// listed again, and the wave that strikes every entry still standing, in list order. A unit
// that arrives later, or that was down at the start and is revived meanwhile (a party unit is
// revived in place, on its listed entry), is not struck. A boss is listed once per cell it has in
// the window and so is struck once per listing while it lives.

#include <cstddef>
#include <memory>
#include <vector>

#include "data/special/special_run.h"
#include "platform/types.h"
#include "screens/battle/battle_unit.h"

namespace game {

class OpponentWave {
  public:
    // Takes the list now. ownAttribute: strikes carry the user's own atb, not the special's.
    OpponentWave(const SpecialFiring& firing, bool ownAttribute);

    const SpecialFiring& firing() const { return f_; }
    const UnitList& list() const { return *list_; }
    // Whether entry i (from 0) stands now and was not down at the start.
    bool standsAt(std::size_t i) const;
    // The entries standing now.
    UnitList standing() const;

    // The direct hit on one entry, when it still stands (and the user may still deal).
    void strike(const UnitPtr& target) const;
    // One pass over the list.
    void operator()() const;

  private:
    SpecialFiring f_;
    std::shared_ptr<const UnitList> list_;
    std::shared_ptr<const std::vector<bool>> downAtStart_;
    bool ownAttribute_;
};

// A stage point (320 x 480, centre 160, 240) in map space at this moment of the scroll.
platform::Point stagePoint(const SpecialFiring& f, double x, double y);

}  // namespace game
