#pragma once

// Looking up objects in the driver's scene dump by name.

#include <cstddef>
#include <optional>
#include <string>

#include "game_process.h"

namespace e2e {

struct Found {
    double x = 0, y = 0;
    bool visible = true;
    std::size_t children = 0;
};

// The stage position of the first object of that name (groups here are not scaled).
inline std::optional<Found> find(const Json& node, const std::string& name, double ox = 0,
                                 double oy = 0) {
    const double x = ox + node.value("x", 0.0);
    const double y = oy + node.value("y", 0.0);
    const auto named = node.find("name");
    if (named != node.end() && *named == name)
        return Found{x, y, node.value("visible", true),
                     node.contains("children") ? node["children"].size() : 0};
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (auto f = find(c, name, x, y)) return f;
    return std::nullopt;
}

}  // namespace e2e
