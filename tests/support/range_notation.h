#pragma once

// Ranges as fixtures write them: by rows, "+1: -1..1 | 0: -1, 1" (+k rows ahead, -k behind,
// then column offsets, runs a..b), as a party unit sees them; "none" reaches nothing.

#include <algorithm>
#include <compare>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace game::testing {

// Column offset right, row offset down the screen (ahead of a party unit is y < 0).
struct Cell {
    int x;
    int y;
    auto operator<=>(const Cell&) const = default;
};

using Cells = std::set<Cell>;

inline Cells parseNotation(std::string_view notation) {
    Cells cells;
    if (notation == "none") return cells;
    const std::string text(notation);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(" | ", pos);
        if (end == std::string::npos) end = text.size();
        const std::string row = text.substr(pos, end - pos);
        const auto colon = row.find(": ");
        const int ahead = std::stoi(row.substr(0, colon));
        std::istringstream offsets(row.substr(colon + 2));
        std::string item;
        while (std::getline(offsets, item, ',')) {
            const auto dots = item.find("..");
            const int from = std::stoi(dots == std::string::npos ? item : item.substr(0, dots));
            const int to = dots == std::string::npos ? from : std::stoi(item.substr(dots + 2));
            for (int dx = from; dx <= to; ++dx) cells.insert({dx, -ahead});
        }
        pos = end + 3;
    }
    return cells;
}

// The way the battle reads a pattern: a party unit from the first character, everyone else from
// the last; a line break starts the next row at x = -5.
inline Cells readPattern(std::string_view text, bool backwards) {
    std::string chars(text);
    if (backwards) std::reverse(chars.begin(), chars.end());
    Cells reached;
    int x = -5;
    int y = -4;
    for (char c : chars) {
        if (c == '\n') {
            x = -5;
            ++y;
            continue;
        }
        if (c == '1') reached.insert({x, y});
        ++x;
    }
    return reached;
}

}  // namespace game::testing
