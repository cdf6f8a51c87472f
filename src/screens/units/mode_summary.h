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
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        int listIndex = 0;
        std::optional<UnitParams> statusData;
        // What the grid shows: unit index -> whether its piece has the key.
        std::map<std::int64_t, bool> lockShown;
        std::vector<GridPiece> pieces;
    };
    std::optional<Visit> now;

  protected:
    void build() override;

  private:
    void openCard(int position);
    void closeCard();
    void layCatcher();
};

}  // namespace game
