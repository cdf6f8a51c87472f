#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Stage geometry: the logical stage the game lays out on.
inline constexpr double kStageWidth = 320.0;
inline constexpr double kStageHeight = 480.0;
inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameMs = 1000.0 / kFramesPerSecond;

// Colour components are 0-255, as the game's data writes them.
struct Color {
    double r = 255, g = 255, b = 255, a = 255;
    static Color rgb(double r, double g, double b, double a = 255) { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Axis-aligned box in stage points.
struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
    bool contains(double x, double y) const {
        return x >= xMin && x <= xMax && y >= yMin && y <= yMax;
    }
    bool empty() const { return !(xMax > xMin || yMax > yMin); }
};

// Which folder a relative path is read from or written to.
enum class BaseDir { Resource, Documents, Temporary };

}  // namespace platform
