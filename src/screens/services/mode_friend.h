#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/rows/friend_row.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "screens/services/friend_list_screen.h"

namespace game {

// The friend list: the player's friends with their profiles, a card per friend with the
// leader's status, the mail form and the end of the friendship.
class ModeFriend : public FriendListScreen {
  public:
    static constexpr const char* kName = views::mode_friend;
    // Places on the friend card, in stage points.
    static constexpr double kCardMailX = 220, kCardRemoveX = 100, kCardButtonY = 300;
    static constexpr double kCardTokenX = 80, kCardTokenY = 225;
    static constexpr double kConfirmOkY = 290;

    explicit ModeFriend(Game& g) : FriendListScreen(g) {}

    void init(const Post& post) override;
    void final() override;

    const std::shared_ptr<platform::Group>& popGroup() const { return visitOrEmpty(layers_).pop; }
    const std::shared_ptr<platform::Group>& statusGroup() const {
        return visitOrEmpty(layers_).status;
    }

    // The friend card of one profile row (a row's tap opens it).
    void makeFriendStatus(const platform::Json& profile);

  private:
    void read() override;
    void draw() override;
    void makePopBase(bool withClose, std::function<void()> onClose);
    void leaderCard(const platform::Json& profile);
    void confirmRemoval(const platform::Json& profile);
    void remove(std::int64_t other);

    // This visit's own layers, over the list's: made by init, dropped by final.
    struct Layers {
        std::shared_ptr<platform::Group> pop, text, status;
    };
    std::optional<Layers> layers_;
};

}  // namespace game
