#pragma once

#include <memory>
#include <optional>

#include "core/view.h"
#include "rules/party_view.h"

namespace game {

// The unit menu: six entries to the unit screens, the party panel and a guide shown once.
class ModeOrgFront : public View {
  public:
    using View::View;
    void init(const Post& post) override;
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        PartyCommit leaderUpdateFunc;
        std::shared_ptr<platform::Group> bg, buttons, party;
    };
    std::optional<Visit> now;
};

}  // namespace game
