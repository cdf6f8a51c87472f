#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "screens/units/target_grid.h"

namespace game {

struct PaidChain;

// Limit break: units of the target's own character raise its level cap by one, for gold.
class ModeOverLimits : public TargetGridView {
  public:
    using TargetGridView::TargetGridView;
    void init(const Post& post) override;
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        int required = 0;
    };
    std::optional<Visit> now;

    // Gold first, the materials' rows deleted, then the target's new `limit`; applied to
    // memory at once.
    static PaidChain limitBreakChain(Game& game, std::int64_t target,
                                     const std::vector<std::int64_t>& materials, std::int64_t sum);

  protected:
    void dropTarget() override;
    void build() override;
    void drawHeader() override;
    void tapMaterial(const GridPiece& piece) override;
    void targetChosen() override;

  private:
    void openPopup();
    void commit();
};

}  // namespace game
