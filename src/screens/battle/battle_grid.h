#pragma once

// Geometry of the battle field: six columns of 51-point cells in map space, rows counted from 1
// at the far end, and the map text that lays out what stands on them.

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace game {

inline constexpr double kGrid = 51;
inline constexpr int kGridColumns = 6;
// Left edge of column 1: (320 - 6 x 51) / 2.
inline constexpr double kGridLeft = 7;
// Rows of the active window: bottomLine - kWindowDepth to bottomLine.
inline constexpr int kWindowDepth = 10;

inline double cellCentreX(int col) {
    return kGridLeft + (col - 1) * kGrid + kGrid / 2;
}
inline double cellCentreY(int row) {
    return (row - 1) * kGrid + kGrid / 2;
}

struct CellPos {
    int col = 0;
    int row = 0;
    bool operator==(const CellPos&) const = default;
    auto operator<=>(const CellPos&) const = default;
};

// The cell of a map point, unclamped: it may lie outside the grid.
CellPos calcXY(double x, double y);
// The same clamped to columns 1..6 and rows 1..rows.
CellPos posXY(double x, double y, int rows);

// Map y of the layer that puts the bottom edge of row bottomLine on the screen's bottom edge.
double mapScrollY(int bottomLine);

// What the map text had to be mended in before it could be read; each kind is reported once
// per reader.
enum class MapTextFix { ShortLine, LongLine, EmptyLine, BossOffGrid };
const char* describeMapFix(MapTextFix fix);

struct NormalisedMap {
    // Each row exactly six characters, row 1 first.
    std::vector<std::string> rows;
    std::set<MapTextFix> fixes;
    // Rows joined by "\n", no line end after the last.
    std::string text() const;
};

// Reads a map text: CR LF as LF, a final line end adds no row, a short line is padded with "0",
// a long one cut at six, an empty line becomes a row of "0", and a boss mark whose 2 x 2 body
// would leave the grid (column 6 or row 1) reads as "0".
NormalisedMap normaliseMapText(std::string_view text);

// A digit "1" to "9" of the map: an enemy kind; 0 otherwise.
int enemyKindOf(char c);

// Reads the stage's boss list: a JSON list of boss entries, any other text an empty list.
platform::Json readBossList(std::string_view text);

}  // namespace game
