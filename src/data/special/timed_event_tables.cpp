/*
 * Holds the rows of six timed animation sequences as compile-time data, finds a sequence by member
 * number and resolves one row into the values it is placed with. A caller takes a table from
 * timedEventTable, schedules the rows by their times, and calls placeEvent when a row is due; that
 * fills the row's gaps from the table and applies the direction sign. A row is known by its
 * position in the array, counted from 1. The specials' step functions test these numbers, so
 * inserting or moving a row changes which animation they act on.
 */
#include "data/special/timed_event_tables.h"

#include <array>

namespace game {

namespace {

constexpr bool W = true;  // the row's end deals a wave

// clang-format off
//                 time     x     y    dir        name frame loop   xs     ys   rot  wave
constexpr std::array kWhirl{
    EffectEvent{   10,  120,  140, {},          1,  0,  -1,  -1,    1,      0,  W},
    EffectEvent{  200,  190,  200, {},          1,  0,  -1,   1.2,  1.2,    0,  W},
    EffectEvent{  500,  160,  240, {},          4,  0,  -1,   1.2,  1.2,    0,  W},
    EffectEvent{ 1000,  140,  220, {},          1,  0,  -1,  -1.1,  1.1,    0,  W},
    EffectEvent{ 1100,  180,  260, {},          1,  0,  -1,   1.1,  1.1,    0,  W},
};

// Row 1 loops for ever, so its placed step has to fade and remove it. With the 2000 ms start it
// appears at 2100 and row 2 at 3500, which carries on the same set: frames 5 to 11, then 12 to 15.
constexpr std::array kStars{
    EffectEvent{  100,    0,  -50, "light1",    5,  7,   0,   1.5,  1.5,    0},
    EffectEvent{ 1500,    0,    0, "light1",   12,  4,   1,   1.5,  1.5,    0,  W},
};

// Rows 2 to 9 loop for ever and rely on their placed step, which picks them by number, to be
// removed. Rows 3 to 9 hold a single frame each. Row 10 starts at 2400, just as row 2 is removed
// (300 + 2100).
constexpr std::array kDarkGate{
    EffectEvent{   10,    0,  -50, "dark3",     1,  5,   1,   1.2,  1.2,    0},
    EffectEvent{  300,    0, -200, "dark3",    10,  2,   0,   0.7,  0.7,    0},
    EffectEvent{  400, -150,  100, "dark3",    30,  1,   0,   0.5,  0.5,    0},
    EffectEvent{  400,  -90,  100, "dark3",    31,  1,   0,   0.7,  0.7,    0},
    EffectEvent{  400,  -10,  100, "dark3",    32,  1,   0,   0.8,  0.8,    0},
    EffectEvent{  400,   20,  100, "dark3",    30,  1,   0,   0.6,  0.6,    0},
    EffectEvent{  400,   60,  100, "dark3",    31,  1,   0,   0.5,  0.5,    0},
    EffectEvent{  400,  100,  100, "dark3",    32,  1,   0,   0.5,  0.5,    0},
    EffectEvent{  400,  140,  100, "dark3",    30,  1,   0,   0.6,  0.6,    0},
    EffectEvent{ 2400,    0,  -20, "dark3",    20,  6,   1,   2,    2,      0,  W},
};

// Row 7 must stay seventh, because its end also starts the crossing blades. Rows 8 and 9 start
// together as mirror images: x 50 and -50, xs -1 and 1, rotation -45 and 45.
constexpr std::array kKnives{
    EffectEvent{   10,   60,   60, {},          1,  2,  -1,   0.75, 0.75,   0,  W},
    EffectEvent{  200,  -70,   60, {},          1,  2,  -1,  -0.75, 0.75,   0,  W},
    EffectEvent{  400,   40,   20, {},         10,  2,  -1,  -0.5,  0.5,    0,  W},
    EffectEvent{  600,  -40,    0, {},         10,  2,  -1,   0.5,  0.5,    0,  W},
    EffectEvent{  800,   20,  -20, {},         10,  2,  -1,  -0.5,  0.5,    0,  W},
    EffectEvent{ 1000,  -10,  -40, {},         10,  2,  -1,   0.5,  0.5,    0,  W},
    EffectEvent{ 1200,    0,  -60, {},         10,  2,  -1,  -0.5,  0.5,    0,  W},
    EffectEvent{ 2100,   50,    0, {},          1,  2,  -1,  -1,    1,    -45,  W},
    EffectEvent{ 2100,  -50,    0, {},          1,  2,  -1,   1,    1,     45,  W},
    EffectEvent{ 2200,    0,    0, {},         20,  4,  -1,   1,    1,      0,  W},
};

// Two sweeps interleave 100 ms apart: rows 2 to 5 go from x 50 to -50 while rows 6 to 9 go from
// -70 to 70, so the order on screen is 50, -70, 15, -35 and so on.
constexpr std::array kThrusts{
    EffectEvent{   10,    0,  150, "thrust1",   1,  6,   1,   0.75, 0.75,   0,  W},
    EffectEvent{  400,   50,   50, "thrust2",   1,  1,   2,   0.5,  0.5,    0,  W},
    EffectEvent{  600,   15,   50, "thrust2",   1,  1,   2,   0.6,  0.6,    0,  W},
    EffectEvent{  800,  -15,   50, "thrust2",   1,  1,   2,   0.7,  0.7,    0,  W},
    EffectEvent{ 1000,  -50,   50, "thrust2",   1,  1,   2,   0.8,  0.8,    0,  W},
    EffectEvent{  500,  -70,   50, "thrust2",   1,  1,   2,   0.5,  0.5,    0,  W},
    EffectEvent{  700,  -35,   50, "thrust2",   1,  1,   2,   0.6,  0.6,    0,  W},
    EffectEvent{  900,   35,   50, "thrust2",   1,  1,   2,   0.7,  0.7,    0,  W},
    EffectEvent{ 1100,   70,   50, "thrust2",   1,  1,   2,   0.8,  0.8,    0,  W},
    EffectEvent{ 1400,    0,   50, "thrust2",   2,  4,   1,   1,    1,      0,  W},
};

// Eight of the twenty rows deal a wave; the others are drawn without striking. The row at 2000 has
// to stay last in the array, since the last row's end calls done.
constexpr std::array kSlashes{
    EffectEvent{   10,    0,   20, {},         20,  3,  -1,   1.5,  1.5,  220,  W},
    EffectEvent{  200,    0,    0, {},         20,  3,  -1,   1,   -1,    220},
    EffectEvent{  600,    0,  -50, {},          1,  2,  -1,   1,    1,    120},
    EffectEvent{  700,   50,  -20, {},          1,  2,  -1,   1,    1,    220},
    EffectEvent{  800,  -50,    0, {},         10,  2,  -1,   1,    1,     90,  W},
    EffectEvent{  900,  -50,   50, {},          1,  2,  -1,   1,    1,     30},
    EffectEvent{ 1000,    0,  -50, {},         10,  2,  -1,   1,    1,    150},
    EffectEvent{ 1100,   50,  -20, {},          1,  2,  -1,   1,    1,    270,  W},
    EffectEvent{ 1200,  -50,    0, {},          1,  2,  -1,   1,    1,    140},
    EffectEvent{ 1300,  -50,   50, {},         10,  2,  -1,   1,    1,    120},
    EffectEvent{ 1350,    0,  -25, {},         10,  2,  -1,   1,    1,    120,  W},
    EffectEvent{ 1400,   25,  -10, {},          1,  2,  -1,   1,    1,    220},
    EffectEvent{ 1450,  -25,    0, {},          1,  2,  -1,   1,    1,     90},
    EffectEvent{ 1500,  -25,   25, {},         10,  2,  -1,   1,    1,     30,  W},
    EffectEvent{ 1550,    0,    0, {},         10,  2,  -1,   1,    1,      0},
    EffectEvent{ 1600,    0,    0, {},          1,  2,  -1,   1,    1,     80},
    EffectEvent{ 1650,    0,    0, {},          1,  2,  -1,   1,    1,    160,  W},
    EffectEvent{ 1700,    0,    0, {},         10,  2,  -1,   1,    1,    240},
    EffectEvent{ 1750,    0,    0, {},         10,  2,  -1,   2.5,  2.5,  180,  W},
    EffectEvent{ 2000,    0,    0, {},         30,  7,  -1,   1,    1,      0,  W},
};
// clang-format on

//                                        start fps  signed absolute own    set       frames
constexpr TimedEventTable kWhirlTable{1200, 3, false, true, false, "wind2", 3, kWhirl};
// The start at 2000 overlaps the opening steps: the seventh star is still rising then and is
// removed at 2600.
constexpr TimedEventTable kStarsTable{2000, 2, false, false, false, {}, 0, kStars};
constexpr TimedEventTable kDarkGateTable{0, 3, false, false, false, {}, 0, kDarkGate};
// The set applies to rows with an empty dir; the frame count can be 0 because each knife row gives
// its own.
constexpr TimedEventTable kKnivesTable{0, 3, true, false, true, "knife1", 0, kKnives};
constexpr TimedEventTable kThrustsTable{0, 3, true, false, true, {}, 0, kThrusts};
constexpr TimedEventTable kSlashesTable{0, 2, false, false, true, "slash2", 0, kSlashes};
constexpr TimedEventTable kNone{};

}  // namespace

// The returned reference is to static data, so it and its row span stay valid for callbacks that
// run later. An unknown member gets a table without rows, for which there is no valid row number
// to pass to placeEvent.
const TimedEventTable& timedEventTable(int member) {
    switch (member) {
        case 67:
            return kWhirlTable;
        case 69:
            return kStarsTable;
        case 71:
            return kDarkGateTable;
        case 73:
            return kKnivesTable;
        case 75:
            return kThrustsTable;
        case 77:
            return kSlashesTable;
        default:
            return kNone;
    }
}

// Row must be from 1 to the number of rows; 0 would wrap round to a huge index.
PlacedEvent placeEvent(const TimedEventTable& table, int row, double d) {
    const EffectEvent& e = table.rows[static_cast<std::size_t>(row) - 1];
    // For d = -1 the first knife row turns from (60, 60) at scale 0.75 to (-60, -60) at -0.75.
    // Negating both scales is a half turn of the picture, so rotation needs no sign of its own.
    const double s = table.signedRows ? d : 1;
    PlacedEvent p;
    p.set = e.dir.empty() ? table.set : e.dir;
    p.frames = e.frame > 0 ? e.frame : table.frames;
    // Only a negative loop falls back to once; 0 has to pass through, as it means for ever.
    p.loop = e.loop < 0 ? 1 : e.loop;
    p.x = e.x * s;
    p.y = e.y * s;
    p.xs = e.xs * s;
    p.ys = e.ys * s;
    return p;
}

}  // namespace game
