#include "screens/quest/quest_kit.h"

namespace game::quest {

bool truthy(const platform::Json& v) {
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

std::int64_t numberIn(const platform::Json& obj, const char* key, std::int64_t fallback) {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    const platform::Json& v = obj[key];
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string())
        if (auto d = platform::textToNumber(v.get<std::string>()))
            return static_cast<std::int64_t>(*d);
    return fallback;
}

std::shared_ptr<platform::Image> place(const DrawEnv& env, platform::Group& parent,
                                       std::string_view image, double x, double y) {
    auto m = setImage(env, parent, image);
    m->xScale = m->yScale = 0.5;
    m->x = x;
    m->y = y;
    return m;
}

void shrinkTo(platform::DisplayObject& obj, double width) {
    const double w = obj.width() * obj.xScale;
    if (w > width && w > 0) {
        obj.xScale *= width / w;
        obj.yScale *= width / w;
    }
}

}  // namespace game::quest
