#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class Easing {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutInQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutInCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    OutInQuart,
    InSine,
    OutSine,
    InOutSine,
    OutInSine,
    InExpo,
    OutExpo,
    InOutExpo,
    OutInExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    OutInCirc,
    OutBack,
    OutBounce,
    // Goes to the target by half time and back to the start by the end.
    ContinuousLoop,
};

// Eased progress for t in [0, 1]; 0 at t = 0 and 1 at t = 1 (0 again for ContinuousLoop).
double ease(Easing e, double t);

// Names as the game's data writes them: "linear", "inQuad", "outInCirc", "continuousLoop"...
std::optional<Easing> easingFromName(std::string_view name);

}  // namespace platform
