#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/friend_row.h"
#include "core/view.h"
#include "platform/platform.h"
#include "screens/services/friend_lists.h"

namespace game {

// What tells the received applications from the sent ones.
struct FriendAppKind {
    bool received;
    const char* titleImage;
    const char* emptyText;
    const char* questionTail;  // after the other player's name
    const char* deletedText;
};

// The list of pending applications, received (accept or refuse each) or sent (withdraw each).
class FriendAppScreen : public View {
  public:
    static constexpr const char* kFull = "フレンド数がいっぱいです";
    static constexpr const char* kBecameFriends = "とフレンドになりました";
    // The row's buttons, from the row's centre.
    static constexpr double kAcceptX = 110, kRefuseX = 60;

    FriendAppScreen(Game& g, FriendAppKind kind) : View(g), kind_(kind) {}

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    const FriendAppKind& kind() const { return kind_; }
    const std::vector<FriendRecord>& friends() const { return friends_; }
    const ProfileList& masters() const { return masters_; }
    std::int64_t friendsQty() const { return friendsQty_; }
    const std::shared_ptr<platform::Group>& scrollGroup() const { return scrollGroup_; }

    // The row actions, as the row's buttons call them.
    void accept(std::int64_t other, const std::string& name);
    void askDelete(std::int64_t other, const std::string& name);

  private:
    void read();
    void draw();
    void remove(std::int64_t other);
    bool listed(const FriendRecord& row) const;

    FriendAppKind kind_;
    std::vector<FriendRecord> friends_;
    ProfileList masters_;
    std::int64_t friendsQty_ = 0;
    std::shared_ptr<platform::Group> root_, touchGroup_, scrollGroup_, headerGroup_, countGroup_;
};

}  // namespace game
