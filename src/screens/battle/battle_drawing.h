#pragma once

// Small drawing helpers of the battle screen: a half-size picture, a tween's parameters in one
// call, and a completion that removes the object it ran on.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/image_load.h"
#include "platform/display.h"
#include "platform/tween.h"

namespace game {

inline std::shared_ptr<platform::Image> halfImage(const DrawEnv& env, platform::Group& parent,
                                                  std::string_view path, double x, double y) {
    auto img = setImage(env, parent, path);
    img->xScale = img->yScale = 0.5;
    img->x = x;
    img->y = y;
    return img;
}

inline platform::TweenParams tween(std::map<std::string, double> props, double time,
                                   double delay = 0,
                                   platform::Easing easing = platform::Easing::Linear,
                                   std::function<void()> onComplete = nullptr) {
    platform::TweenParams tp;
    tp.props = std::move(props);
    tp.time = time;
    tp.delay = delay;
    tp.easing = easing;
    tp.onComplete = std::move(onComplete);
    return tp;
}

// The same with an easing and no delay.
inline platform::TweenParams tween(std::map<std::string, double> props, double time,
                                   platform::Easing easing,
                                   std::function<void()> onComplete = nullptr) {
    return tween(std::move(props), time, 0, easing, std::move(onComplete));
}

inline std::function<void()> remover(const platform::ObjectPtr& obj) {
    return [w = platform::WeakObject(obj)] {
        if (auto o = w.lock()) o->removeSelf();
    };
}

}  // namespace game
