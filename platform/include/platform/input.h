#pragma once

#include <functional>
#include <memory>

namespace platform {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;            // stage points
    double xStart = 0, yStart = 0;  // where this finger went down
    int id = 0;                     // finger
    double time = 0;                // virtual ms
    std::shared_ptr<DisplayObject>
        target;  // the object the event is given to; empty for the runtime
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1;
    double time = 0;
    std::shared_ptr<DisplayObject> target;
};

// Returning true consumes the event; otherwise it goes to the objects below
// and last to the runtime listener.
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

enum class SystemEventType { Suspend, Resume, Exit };
using SystemListener = std::function<void(SystemEventType)>;

struct FrameEvent {
    double time = 0;  // virtual ms of this frame
    std::uint64_t frame = 0;
};
using FrameListener = std::function<void(const FrameEvent&)>;

// A tap is a touch that ends within this distance of where it began and
// within this time; taps closer than kDoubleTapMs count up numTaps.
inline constexpr double kTapSlop = 10.0;
inline constexpr double kTapMaxMs = 1000.0;
inline constexpr double kDoubleTapMs = 300.0;

}  // namespace platform
