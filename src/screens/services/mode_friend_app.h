#pragma once

#include "core/view_names.h"
#include "screens/services/friend_app_screen.h"

namespace game {

// The applications other players sent: accept or refuse each.
class ModeFriendApp : public FriendAppScreen {
  public:
    static constexpr const char* kName = views::mode_friend_app;
    explicit ModeFriendApp(Game& g)
        : FriendAppScreen(g, {true, "image/home/title_friend_app.png", "friend.appNone",
                              "friend.appRefuseSure", "friend.appRefused"}) {}
};

}  // namespace game
