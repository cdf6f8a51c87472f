#pragma once

// Friend requests, the friend list and request count caches, the new-friend
// mark and the list row of another player.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/friend_row.h"
#include "core/rows/master_row.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace game {

class Game;
class View;
struct PlayState;

// More pending requests than this and a player takes no new one.
inline constexpr std::int64_t kFriendRequestsMax = 50;

enum class FriendSendOutcome { NotFound, NotAllowed, AlreadyFriends, TargetFull, Sent };

// The message shown for an outcome.
std::string friendSendText(FriendSendOutcome outcome, std::string_view lang = "ja");

// The typed or given target as a player number: digits only, within 64 bits.
std::optional<std::int64_t> friendTargetId(std::string_view typed);

// The where fragment (beside `case` = 0) of the pending requests others sent
// to `player`.
std::string pendingRequestsFragment(std::int64_t player);

// Sends a friend request to the player `targetId` (digits only, or it is
// not found), under the loading overlay. The outcome closes the overlay,
// empties `inputLayer` (when given) and moves it back to y 0, and shows the
// outcome's message; once it is closed the overlay is shown again and
// onDone runs. A failed request, save or count ends in the network alert.
void friendSend(View& view, std::string_view targetId, std::shared_ptr<platform::Group> inputLayer,
                std::function<void()> onDone);

// True when FRIEND holds the player (nothing loaded: false).
bool checkFriends(const PlayState& state, std::int64_t id);

// The friend numbers of the list statement's rows, in reply order.
std::vector<std::int64_t> friendIdsOf(std::int64_t aid, const platform::Json& rows);

// Loads FRIEND (nothing when the player has no friend or the list failed),
// then calls the callback; a transport error ends in the network alert.
void getFriend(View& view, std::function<void()> callback = nullptr);

// Makes sure FRIEND_APP_QTY is known (a failed count gives 0), then calls
// the callback; a transport error ends in the network alert, or in `failed`
// when given (the count then stays unknown and the callback is not called).
void friendAppCount(View& view, std::function<void()> callback,
                    std::function<void()> failed = nullptr);

// The local file of the friends already seen in the friend list.
inline constexpr const char* kFriendAlertsKey = "friend_alerts";
// True when a friend of FRIEND is not in the seen list (a missing or empty
// list: when FRIEND is loaded). `seen` is the file's text.
bool newFriendMark(const std::optional<std::vector<std::int64_t>>& friends,
                   const std::string& seen);
bool checkNewFriendAll(Game& game);

// What setOtherPlayerList draws: `name`, `leaderno`, `leaderlv` and, when
// set, `lv` and `class`.
struct OtherPlayer {
    platform::Json data;  // the profile row as it arrived, kept on the row
    std::string name;
    std::int64_t leaderno = 0, leaderlv = 0;
    std::optional<std::int64_t> lv, arenaClass;
};
OtherPlayer otherPlayerOf(const platform::Json& profile);

// The list row of another player, inserted into group around its origin;
// returns the row's base image. Taps play the click and call the handlers
// (the tap on the base with the base as target, the tap on the leader's
// token with the token).
using OtherPlayerTap = std::function<void(const platform::TapEvent&, const OtherPlayer&)>;
std::shared_ptr<platform::Image> setOtherPlayerList(Game& game, platform::Group& group,
                                                    const OtherPlayer& player,
                                                    OtherPlayerTap onTapRow = nullptr,
                                                    OtherPlayerTap onTapLeader = nullptr);

}  // namespace game
