#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/handle.h"
#include "platform/input.h"

namespace platform {

class Clock;
class Images;
class Fonts;
class Files;

// The root of the scene graph and the dispatcher of touches and taps.
//
// Hit testing goes from the top-most object down. An object takes part only
// when it and each of its parents are shown (visible and alpha above 0) or
// marked hit-testable; a group is hit where any of its children's boxes is.
// The first listener that returns true consumes the event; what nothing
// consumes goes to the runtime listeners. A finger with touch focus sends
// its later phases only to the focused object (and, when it does not consume
// them, to the runtime listeners); the focus ends with the finger's ended or
// cancelled phase.
class Stage {
  public:
    Stage(Clock& clock, Files& files, Images& images, Fonts& fonts);
    ~Stage();

    const std::shared_ptr<Group>& root() const { return root_; }
    Clock& clock() { return clock_; }
    Files& files() { return files_; }
    Images& images() { return images_; }
    Fonts& fonts() { return fonts_; }

    // Touch focus for one finger (-1: every finger); an empty object releases it.
    void setFocus(const ObjectPtr& obj, int touchId = -1);
    ObjectPtr focus(int touchId = 0) const;

    int addRuntimeTouchListener(TouchListener fn);
    void removeRuntimeTouchListener(int id);
    // The same, removed when the subscription goes.
    [[nodiscard]] Subscription subscribeRuntimeTouch(TouchListener fn);
    int addRuntimeTapListener(TapListener fn);
    void removeRuntimeTapListener(int id);

    // Raw finger input (from the backend or injected); produces the touch
    // phases and, on a release close to the start, a tap.
    void fingerDown(int id, double x, double y);
    void fingerMove(int id, double x, double y);
    void fingerUp(int id, double x, double y);
    void fingerCancel(int id);

    // Objects under a stage point that can take events, top-most first.
    std::vector<ObjectPtr> hitTest(double x, double y) const;

    // Steps the particle emitters on the stage by one frame.
    void stepEmitters(double dtMs);
    // How many emitters of this stage exist (shared, since an emitter may outlive the stage).
    const std::shared_ptr<std::size_t>& emitterTally() const { return emitterTally_; }

  private:
    struct Finger {
        double xStart, yStart, startTime;
        double lastX, lastY;
    };
    void dispatchTouch(TouchEvent e);
    void releaseFocusOf(int id);
    void dispatchTap(TapEvent e);

    Clock& clock_;
    Files& files_;
    Images& images_;
    Fonts& fonts_;
    std::shared_ptr<Group> root_;
    std::shared_ptr<std::size_t> emitterTally_ = std::make_shared<std::size_t>(0);
    std::map<int, WeakObject> focus_;
    WeakObject focusAll_;
    std::map<int, Finger> fingers_;
    int nextId_ = 1;
    std::vector<std::pair<int, TouchListener>> runtimeTouch_;
    std::vector<std::pair<int, TapListener>> runtimeTap_;
    double lastTapTime_ = -1e9;
    double lastTapX_ = 0, lastTapY_ = 0;
    int tapCount_ = 0;
};

}  // namespace platform
