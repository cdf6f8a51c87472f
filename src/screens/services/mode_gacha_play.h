#pragma once

#include <memory>
#include <vector>

#include "core/rows/unit_row.h"
#include "core/view.h"

namespace game {

// After a pull: the drawn units, best rarity first, one card each; a touch
// returns to the summon shop with the same summon chosen.
class ModeGachaPlay : public View {
  public:
    using View::View;

    void init(const Post& post) override;
    void touch(const platform::TouchEvent& e) override;
    void final() override;

    int gachaCase = 1;
    std::vector<UnitRecord> getData;

  private:
    std::shared_ptr<platform::Group> group_;
    bool leaving_ = false;
};

}  // namespace game
