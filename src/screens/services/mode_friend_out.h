#pragma once

#include "core/view_names.h"
#include "screens/services/friend_app_screen.h"

namespace game {

// The applications the player sent and nobody answered yet: withdraw each.
class ModeFriendOut : public FriendAppScreen {
  public:
    static constexpr const char* kName = views::mode_friend_out;
    explicit ModeFriendOut(Game& g)
        : FriendAppScreen(
              g, {false, "image/home/title_friend_out.png", "フレンド申請を出していません",
                  "への\nフレンド申請をキャンセルします", "フレンド申請をキャンセルしました"}) {}
};

}  // namespace game
