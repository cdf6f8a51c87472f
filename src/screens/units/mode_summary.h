#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/view.h"
#include "rules/party_view.h"
#include "rules/unit_growth.h"
#include "screens/units/unit_grid.h"

namespace game {

// The unit list: every unit, its card on a tap, where units are locked and unlocked.
class ModeSummary : public GridView {
  public:
    using GridView::GridView;
    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    int listIndex = 0;
    std::optional<UnitParams> statusData;
    // What the grid shows: unit index -> whether its piece has the key.
    std::map<std::int64_t, bool> lockShown;

  private:
    void build();
    void openCard(int position);
    void closeCard();
    void layCatcher();

    std::vector<GridPiece> pieces_;
};

}  // namespace game
