#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace game {

struct Setting;

// The game day of a server time: its calendar date in the game's zone
// (Setting::gameTimeZone), never the device's, so that changing the device's
// zone neither adds a day nor skips one.
struct GameDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const GameDate&) const = default;
};
GameDate gameDate(const Setting& setting, std::int64_t unixSeconds);

// True when both server times fall on the same game day.
bool sameGameDay(const Setting& setting, std::int64_t a, std::int64_t b);

}  // namespace game
