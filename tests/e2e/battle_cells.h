#pragma once

// Cells of the driver's battle dump: the unit on a cell, and the screen point of a cell's
// centre for touches.

#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

// The dumped unit on the cell, null when it is free.
inline nlohmann::json cellAt(const nlohmann::json& battle, int col, int row) {
    for (const auto& c : battle["cells"])
        if (c["col"] == col && c["row"] == row) return c;
    return nullptr;
}

// "X Y" of the cell's centre on the screen, the field's scroll included.
inline std::string cellPoint(const nlohmann::json& battle, int col, int row) {
    const double x = 7 + (col - 1) * 51 + 25.5;
    const double y = (row - 1) * 51 + 25.5 + battle["mapY"].get<double>();
    return std::to_string(x) + " " + std::to_string(y);
}

}  // namespace e2e
