/*
 * Reads loosely typed JSON values and fits drawn objects to a width; zero and empty text count as
 * set, and an object of zero width is left unscaled.
 */
#include "screens/quest/quest_kit.h"

#include "core/rows/row_descriptor.h"

namespace game::quest {

bool truthy(const platform::Json& v) {
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

std::int64_t numberIn(const platform::Json& obj, const char* key, std::int64_t fallback) {
    return keyWhole(obj, key).value_or(fallback);
}

void shrinkTo(platform::DisplayObject& obj, double width) {
    const double w = obj.width() * obj.xScale;
    if (w > width && w > 0) {
        obj.xScale *= width / w;
        obj.yScale *= width / w;
    }
}

}  // namespace game::quest
