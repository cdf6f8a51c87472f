/*
 * Finds objects on the stage by name and taps them at their middle, for the native UI tests.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/platform.h"

namespace platform::testing {

// The first object of that name below the group, depth first.
inline ObjectPtr findNamed(const std::shared_ptr<Group>& group, const std::string& name) {
    for (const auto& c : group->children()) {
        if (c->name == name) return c;
        // A nested group is searched to its end before its next sibling is looked at.
        if (c->kind() == DisplayKind::Group) {
            if (auto found = findNamed(std::static_pointer_cast<Group>(c), name)) return found;
        }
    }
    return nullptr;
}

// In stage coordinates, which is what injectTap is given.
inline Point centreOf(const ObjectPtr& obj) {
    const Bounds b = obj->stageBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

inline void tapOn(Platform& p, const ObjectPtr& obj) {
    const Point c = centreOf(obj);
    p.injectTap(c.x, c.y);
}

}  // namespace platform::testing
