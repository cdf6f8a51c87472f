/*
 * Converts server times to calendar dates in the game's configured zone, for comparing days.
 */
#include "core/game_day.h"

#include "core/settings.h"

namespace game {

GameDate gameDate(const Setting& setting, std::int64_t unixSeconds) {
    const platform::Calendar calendar(setting.gameTimeZone);
    const platform::DateParts d = calendar.toLocal(unixSeconds);
    return {d.year, d.month, d.day};
}

bool sameGameDay(const Setting& setting, std::int64_t a, std::int64_t b) {
    // Times one minute apart differ when that zone's midnight lies between them.
    return gameDate(setting, a) == gameDate(setting, b);
}

}  // namespace game
