#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/view.h"
#include "screens/units/party_edit.h"
#include "screens/units/unit_grid.h"

namespace game {

struct PaidChain;

// The party editor: the party in use edited on a working copy, saved on OK.
class ModeOrg : public GridView {
  public:
    using GridView::GridView;
    void init(const Post& post) override;
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        // PARTY_TMP and the pending selection.
        PartyEdit edit;
        std::int64_t partyCost = 0;
        bool okEnabled = false;
        platform::ObjectPtr selectMark;
        double clearLeft = 320;  // the clear button's left edge, which the OK stays left of
    };
    std::optional<Visit> now;

    // The chain OK runs for a changed copy: the party row, then the leader.
    static PaidChain commitChain(Game& game, const PartySlots& before, const PartySlots& after);

  protected:
    void build() override;

  private:
    void rebuild();
    void drawSlots();
    void drawHeaderTexts();
    void makeSelectMark(double x, double y, platform::Group& group);
    void commit();
};

}  // namespace game
