#pragma once

#include <memory>

#include "core/view.h"
#include "rules/party_view.h"

namespace game {

// The unit menu: six entries to the unit screens, the party panel and a guide shown once.
class ModeOrgFront : public View {
  public:
    using View::View;
    void init(const Post& post) override;
    void final() override;

    PartyCommit leaderUpdateFunc;

  private:
    std::shared_ptr<platform::Group> bg_;
    std::shared_ptr<platform::Group> buttons_;
    std::shared_ptr<platform::Group> party_;
};

}  // namespace game
