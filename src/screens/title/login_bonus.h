#pragma once

// The home's daily login bonus and the report of what other players' battles left for the
// player (friend points as a helper, arena points for a stopped win streak).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/rows/alert_row.h"
#include "core/rows/player_row.h"

namespace game {

class ModeHome;
struct Setting;

inline constexpr std::int64_t kLoginGold = 3000;
inline constexpr std::int64_t kAlertsSpacing = 60;

// What a login reward pays: friend points or diamonds; each enumerator is also the name of
// its icon.
enum class LoginRewardType { mark_pt, icon_diamond };

// The reward's icon, "image/ui/<type>.png".
std::string rewardIcon(LoginRewardType type);

// A login reward; `day` is how many days away the next reward is.
struct LoginReward {
    LoginRewardType type = LoginRewardType::mark_pt;
    std::int64_t qty = 0;
    std::int64_t day = 0;
    bool operator==(const LoginReward&) const = default;
};

// The reward of the login day `logincount` (already counting today); nothing on a day that
// brings only the gold.
std::optional<LoginReward> loginRewardOf(std::int64_t logincount);
// The next reward after day `logincount`, with its distance in days.
std::optional<LoginReward> nextLoginReward(std::int64_t logincount);

// True when `now` is a new game day for a player last paid at `login`.
bool newLoginDay(const Setting& setting, std::int64_t login, std::int64_t now);

// The player's columns once the day's bonus is paid: the gold, the reward and the day count,
// every currency within its bounds.
struct LoginBonusTotals {
    std::int64_t gold = 0, pt = 0, diamond = 0, login = 0, logincount = 0;
    std::optional<LoginReward> today, next;
};
LoginBonusTotals loginBonusTotals(const PlayerRecord& player, std::int64_t now);

// The report window's text; `name` is the stopped player's name when it was found.
std::string helperReportText(const AlertRecord& alerts, const std::optional<std::string>& name,
                             std::string_view lang = "ja");

// On the first home visit of a new game day: pays the bonus (one save of the player's row),
// shows the bonus window and, when it closes, the report; on other visits only the report.
// True when a new day's saves were sent.
bool loginBonus(ModeHome& home);

// At most once a minute: reads the player's `alerts` row and, when it holds points, resets it
// (keyed by what was read, so points added meanwhile are never wiped) and pays them, then
// shows the report; with it the friend list is reloaded for the friend badge. True when the
// look was started.
bool helperPoint(ModeHome& home);

}  // namespace game
