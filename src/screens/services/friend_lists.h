#pragma once

// What the friend list and the two application lists share: their reads, the removal of a
// pair's row, the seen-friends file and the header leading back to the friends menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/remote_table.h"
#include "core/rows/friend_row.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace game {

class LocalFiles;
class View;

// Where a list stands and how far up it may be dragged.
inline constexpr double kFriendListTop = 100;
inline constexpr double kFriendListBottom = 420;
// Rows drawn of a list; profiles beyond it stay undrawn.
inline constexpr std::size_t kFriendRowsDrawn = 50;
inline constexpr double kFriendRowGap = 5;
inline constexpr double kFriendCountY = 420;

// The rows of a list read; nothing for "MISS", "null" or anything but a list of rows.
std::optional<std::vector<FriendRecord>> friendRowsOf(const Reply& reply);

// The profiles of the numbers, highest number first; an empty list asks with no condition and
// a limit of 0 (the server answers "NoData").
LoadParams friendProfilesParams(const std::vector<std::int64_t>& ids);
// Profiles by position; a removal leaves its position empty.
using ProfileList = std::vector<std::optional<platform::Json>>;
// "NoData" and anything but a list of objects give no profile.
ProfileList friendProfilesOf(const Reply& reply);
// Loads the profiles; a transport failure ends in the network alert.
void loadFriendProfiles(View& view, const std::vector<std::int64_t>& ids,
                        std::function<void(ProfileList)> done);

// The player number of a profile row (0 when it has none).
std::int64_t profileId(const platform::Json& profile);
// Takes the row of the pair (aid, other) out of the rows and gives its id.
std::optional<std::int64_t> takePairRow(std::vector<FriendRecord>& rows, std::int64_t aid,
                                        std::int64_t other);
// Empties the position of the other player's profile.
void takeProfile(ProfileList& profiles, std::int64_t other);

// The seen-friends file as an object: missing, empty or broken gives {}.
platform::Json loadFriendAlerts(LocalFiles& files);
// Adds one friend to the file, keeping the others.
void markFriendSeen(LocalFiles& files, std::int64_t id);

// The top bar, the title plate with the screen's title and the back button to the friends
// menu (no post, the "downup" slide).
void drawFriendHeader(View& view, platform::Group& group, const char* titleImage);
void backToFriendFront(View& view);

// "prefix" + count + "/" + limit, white and outlined, its right edge at x 315 and y 420.
void drawFriendCount(View& view, platform::Group& group, const std::string& prefix,
                     std::int64_t count);

// The y of row k (from 1) of rows `h` high stacked from `top` with the gap between them.
inline double friendRowY(std::size_t k, double h, double top) {
    return top + static_cast<double>(k - 1) * (h + kFriendRowGap) + h / 2;
}

}  // namespace game
