#pragma once

#include <memory>
#include <vector>

#include "core/view.h"
#include "screens/units/party_edit.h"
#include "screens/units/unit_grid.h"

namespace game {

struct PaidChain;

// The party editor: the party in use edited on a working copy, saved on OK.
class ModeOrg : public View {
  public:
    using View::View;
    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // PARTY_TMP and the pending selection.
    PartyEdit edit;
    int sortCase = 1;
    std::vector<UnitRecord> unitList;
    std::int64_t partyCost = 0;
    bool okEnabled = false;

    // The chain OK runs for a changed copy: the party row, then the leader.
    static PaidChain commitChain(Game& game, const PartySlots& before, const PartySlots& after);

  private:
    void build();
    void rebuild();
    void drawSlots();
    void drawHeaderTexts();
    void makeSelectMark(double x, double y, platform::Group& group);
    void commit();

    std::shared_ptr<platform::Group> bg_, catcher_, grid_, header_, headerTexts_, slots_, popup_;
    GridHeader header{};
    double dy_ = 0;
    platform::ObjectPtr selectMark_;
};

}  // namespace game
