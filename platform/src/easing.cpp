/*
 * Maps a progress value to an eased one and finds curves by name. The quad to circ families each
 * supply an accelerating form, and the templates out, inOut and outIn derive their other three
 * forms by flipping or joining it. ease() clamps the input and settles the end points before its
 * switch picks a curve, so an edit to a curve cannot move where an animation starts or ends. A new
 * curve needs a case in that switch and, to be found by name, a row in kNames.
 */
#include "platform/easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform {

namespace {

using Curve = double (*)(double);

double inQuad(double t) {
    return t * t;
}
double inCubic(double t) {
    return t * t * t;
}
double inQuart(double t) {
    return t * t * t * t;
}
double inSine(double t) {
    return 1 - std::cos(t * std::numbers::pi / 2);
}
// The bare power gives 2^-10, about 0.001, at t = 0, so zero is returned there instead. ease()
// does not pass 0 itself, but outIn calls In(0) at t = 0.5, and without this test the middle would
// sit at about 0.5005.
double inExpo(double t) {
    return t <= 0 ? 0 : std::pow(2.0, 10 * t - 10);
}
double inCirc(double t) {
    return 1 - std::sqrt(std::max(0.0, 1 - t * t));
}

// The out form mirrors the in form; in-out and out-in join halves of the two.
template <Curve In>
double out(double t) {
    // With inQuad, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375: a fast start and a slow end.
    return 1 - In(1 - t);
}
template <Curve In>
double inOut(double t) {
    // Both halves meet at 0.5. With inQuad, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125, and t = 0.75
    // gives 1 - 0.125 = 0.875.
    return t < 0.5 ? In(2 * t) / 2 : 1 - In(2 - 2 * t) / 2;
}
template <Curve In>
double outIn(double t) {
    // The flat part lies in the middle: with inQuad, t = 0.25 gives 0.75 / 2 = 0.375 and t = 0.75
    // gives 0.5 + 0.125 = 0.625.
    return t < 0.5 ? out<In>(2 * t) / 2 : 0.5 + In(2 * t - 1) / 2;
}

// Runs past 1 before it settles: at t = 0.5 the result is about 1.088, so callers must accept
// values above 1. c3 has to stay c1 + 1, or the curve no longer starts at 0.
double outBack(double t) {
    constexpr double c1 = 1.70158, c3 = c1 + 1;
    const double u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

// Four arcs of one parabola, the later ones shifted to their own centre and lifted. Since n1
// equals d1 * d1, the first arc reaches exactly 1 at t = 1 / d1; the second then dips to 0.75 at
// its centre and climbs back to 1.
double outBounce(double t) {
    constexpr double n1 = 7.5625, d1 = 2.75;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (t < 2.5 / d1) {
        t -= 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    t -= 2.625 / d1;
    return n1 * t * t + 0.984375;
}

struct Named {
    std::string_view name;
    Easing easing;
};

constexpr std::array kNames = {
    Named{"linear", Easing::Linear},         Named{"inQuad", Easing::InQuad},
    Named{"outQuad", Easing::OutQuad},       Named{"inOutQuad", Easing::InOutQuad},
    Named{"outInQuad", Easing::OutInQuad},   Named{"inCubic", Easing::InCubic},
    Named{"outCubic", Easing::OutCubic},     Named{"inOutCubic", Easing::InOutCubic},
    Named{"outInCubic", Easing::OutInCubic}, Named{"inQuart", Easing::InQuart},
    Named{"outQuart", Easing::OutQuart},     Named{"inOutQuart", Easing::InOutQuart},
    Named{"outInQuart", Easing::OutInQuart}, Named{"inSine", Easing::InSine},
    Named{"outSine", Easing::OutSine},       Named{"inOutSine", Easing::InOutSine},
    Named{"outInSine", Easing::OutInSine},   Named{"inExpo", Easing::InExpo},
    Named{"outExpo", Easing::OutExpo},       Named{"inOutExpo", Easing::InOutExpo},
    Named{"outInExpo", Easing::OutInExpo},   Named{"inCirc", Easing::InCirc},
    Named{"outCirc", Easing::OutCirc},       Named{"inOutCirc", Easing::InOutCirc},
    Named{"outInCirc", Easing::OutInCirc},   Named{"outBack", Easing::OutBack},
    Named{"outBounce", Easing::OutBounce},   Named{"continuousLoop", Easing::ContinuousLoop},
};

}  // namespace

double ease(Easing e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Rises to 1 and returns to 0, so it must come before the end point tests, which would give 1
    // at t = 1. Here t = 0.75 gives 0.5.
    if (e == Easing::ContinuousLoop) return t < 0.5 ? 2 * t : 2 - 2 * t;
    // Exact end points whatever the curve's rounding.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::InQuad:
            return inQuad(t);
        case Easing::OutQuad:
            return out<inQuad>(t);
        case Easing::InOutQuad:
            return inOut<inQuad>(t);
        case Easing::OutInQuad:
            return outIn<inQuad>(t);
        case Easing::InCubic:
            return inCubic(t);
        case Easing::OutCubic:
            return out<inCubic>(t);
        case Easing::InOutCubic:
            return inOut<inCubic>(t);
        case Easing::OutInCubic:
            return outIn<inCubic>(t);
        case Easing::InQuart:
            return inQuart(t);
        case Easing::OutQuart:
            return out<inQuart>(t);
        case Easing::InOutQuart:
            return inOut<inQuart>(t);
        case Easing::OutInQuart:
            return outIn<inQuart>(t);
        case Easing::InSine:
            return inSine(t);
        case Easing::OutSine:
            return out<inSine>(t);
        case Easing::InOutSine:
            return inOut<inSine>(t);
        case Easing::OutInSine:
            return outIn<inSine>(t);
        case Easing::InExpo:
            return inExpo(t);
        case Easing::OutExpo:
            return out<inExpo>(t);
        case Easing::InOutExpo:
            return inOut<inExpo>(t);
        case Easing::OutInExpo:
            return outIn<inExpo>(t);
        case Easing::InCirc:
            return inCirc(t);
        case Easing::OutCirc:
            return out<inCirc>(t);
        case Easing::InOutCirc:
            return inOut<inCirc>(t);
        case Easing::OutInCirc:
            return outIn<inCirc>(t);
        case Easing::OutBack:
            return outBack(t);
        case Easing::OutBounce:
            return outBounce(t);
        case Easing::ContinuousLoop:
            break;
    }
    return t;
}

// Names match exactly, case included, and an unknown one gives no value, so the caller picks the
// fallback.
std::optional<Easing> easingFromName(std::string_view name) {
    for (const auto& n : kNames) {
        if (n.name == name) return n.easing;
    }
    return std::nullopt;
}

}  // namespace platform
