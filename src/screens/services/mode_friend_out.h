#pragma once

#include "core/view_names.h"
#include "screens/services/friend_app_screen.h"

namespace game {

// The applications the player sent and nobody answered yet: withdraw each.
class ModeFriendOut : public FriendAppScreen {
  public:
    static constexpr const char* kName = views::mode_friend_out;
    explicit ModeFriendOut(Game& g)
        : FriendAppScreen(g, {false, "image/home/title_friend_out.png", "friend.outNone",
                              "friend.outCancelSure", "friend.outCancelled"}) {}
};

}  // namespace game
