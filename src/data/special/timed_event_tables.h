#pragma once

// The tables of timed animations that the timed-event specials play: one row per animation,
// every row timed from the table's start, rows not in time order.

#include <span>
#include <string_view>

namespace game {

struct EffectEvent {
    double time = 0;        // ms after the table starts
    double x = 0, y = 0;    // from the stage centre (absolute stage points where the table says)
    std::string_view dir;   // frame set; empty: the table's own
    int name = 1;           // first frame
    int frame = 0;          // frames; 0: the table's own count
    int loop = -1;          // 1 once, 2 twice, 0 for ever; -1: once
    double xs = 1, ys = 1;  // scales (negative mirrors)
    double rotation = 0;    // degrees
    bool wave = false;      // its end deals a wave
};

struct TimedEventTable {
    double startMs = 0;         // from the call of func
    int fps = 3;                // ticks per frame
    bool signedRows = false;    // x, y, xs and ys times the direction sign
    bool absolute = false;      // x and y are stage points, not offsets from the centre
    bool ownAttribute = false;  // waves carry the user's atb, not the special's
    std::string_view set;       // the set of rows without dir
    int frames = 0;             // the frame count of rows without one
    std::span<const EffectEvent> rows;
};

// The table of member 67, 69, 71, 73, 75 or 77 (an empty table for any other).
const TimedEventTable& timedEventTable(int member);

// A row as it is placed for a user of direction sign d.
struct PlacedEvent {
    std::string_view set;
    int frames = 0;
    int loop = 1;
    double x = 0, y = 0, xs = 1, ys = 1;
};
PlacedEvent placeEvent(const TimedEventTable& table, int row, double d);

}  // namespace game
