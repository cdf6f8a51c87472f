#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "screens/units/unit_grid.h"

namespace game {

struct PaidChain;

// Limit break: units of the target's own character raise its level cap by one, for gold.
class ModeOverLimits : public GridView {
  public:
    using GridView::GridView;
    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    std::optional<std::int64_t> selectIndex;
    int required = 0;
    Picks picks;

    // Gold first, the materials' rows deleted, then the target's new `limit`; applied to
    // memory at once.
    static PaidChain limitBreakChain(Game& game, std::int64_t target,
                                     const std::vector<std::int64_t>& materials,
                                     std::int64_t sum);

  protected:
    void back() override;

  private:
    void build();
    void drawHeader();
    void openPopup();
    void commit();
    void tapPiece(const GridPiece& piece);
    void dropTarget();
    const UnitRecord* target() const;

    std::shared_ptr<platform::Group> marks_;
};

}  // namespace game
