#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/friend_row.h"
#include "core/view.h"
#include "platform/platform.h"
#include "screens/services/friend_list_screen.h"

namespace game {

// What tells the received applications from the sent ones.
struct FriendAppKind {
    bool received;
    const char* titleImage;
    // Keys of the texts: the empty list's, the question ({1}: the other player's name), the answer.
    const char* emptyText;
    const char* question;
    const char* deletedText;
};

// The list of pending applications, received (accept or refuse each) or sent (withdraw each).
class FriendAppScreen : public FriendListScreen {
  public:
    // The row's buttons, from the row's centre.
    static constexpr double kAcceptX = 110, kRefuseX = 60;

    FriendAppScreen(Game& g, FriendAppKind kind) : FriendListScreen(g), kind_(kind) {}

    void init(const Post& post) override;

    const FriendAppKind& kind() const { return kind_; }

    // The row actions, as the row's buttons call them.
    void accept(std::int64_t other, const std::string& name);
    void askDelete(std::int64_t other, const std::string& name);

  private:
    void read() override;
    void draw() override;
    void remove(std::int64_t other);
    bool listed(const FriendRecord& row) const;

    FriendAppKind kind_;
};

}  // namespace game
