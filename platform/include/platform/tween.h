#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/easing.h"
#include "platform/handle.h"

namespace platform {

// Anything a tween can drive: numeric properties addressed by name.
// Display objects name theirs "x", "y", "xScale", "yScale", "rotation",
// "alpha", "width", "height", the filter parameters "filter.exposure",
// "filter.intensity", "filter.contrast", "filter.angle", and the distortion
// corners "path.x1" ... "path.y4" (images), plus "anchorX", "anchorY" and,
// on groups, "maskX", "maskY", "maskScaleX", "maskScaleY". "alpha" is kept
// in [0, 1]; "width" and "height" of kinds without a settable size (groups,
// texts, lines) act through the scale. Unknown names are skipped.
class Tweenable {
  public:
    virtual ~Tweenable() = default;
    // A removed display object is no longer alive: its tweens stop without completing.
    virtual bool tweenAlive() const { return true; }
    // A plain table's tween always completes (it serves as a one-shot delay).
    virtual bool isPlainTable() const { return false; }
    virtual std::optional<double> getProperty(const std::string& name) const = 0;
    // Must not free the object: a tween step holds no lock on its target.
    virtual void setProperty(const std::string& name, double value) = 0;
};

// A table of plain numbers; a tween on an empty one is a one-shot delay.
class PlainTable : public Tweenable {
  public:
    bool isPlainTable() const override { return true; }
    std::optional<double> getProperty(const std::string& name) const override;
    void setProperty(const std::string& name, double value) override { values[name] = value; }
    std::map<std::string, double> values;
};

struct TweenParams {
    std::map<std::string, double> props;  // property -> target (or start, for from())
    double time = 500;                    // ms
    double delay = 0;                     // ms
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
};

using TweenHandle = Handle<struct TweenTag>;

// Tweens advance in whole frames of virtual time.
//
// First-frame rule: a tween started at virtual time T (the time of the frame
// in which it was created, or of the last frame when created between frames)
// takes its first step in the next frame. At frame time t its progress is
// (t - T - delay) / time, clamped to [0, 1]; at 1 it takes its end values and
// completes in that frame. So a 10 ms tween completes on the next frame, and
// a 0 ms one too: completion never runs inside the call that started it.
// A to() tween reads its start values when its delay is over. A paused tween
// misses the frames it is paused for: it resumes where it stopped.
class Tweens {
  public:
    explicit Tweens(const class Clock& clock) : clock_(clock) {}

    TweenHandle to(std::shared_ptr<Tweenable> target, TweenParams params);
    // Sets the given values now and tweens back to the values the target had.
    TweenHandle from(std::shared_ptr<Tweenable> target, TweenParams params);
    // A one-shot delay on a fresh plain table; always completes unless cancelled.
    TweenHandle delay(double ms, std::function<void()> onComplete);

    void cancel(TweenHandle h);
    void cancelAll(const Tweenable* target);
    void pause(TweenHandle h);
    void resume(TweenHandle h);
    void pauseAll(const Tweenable* target);
    void resumeAll(const Tweenable* target);
    void cancelEverything();

    // True from creation until the tween completes or is cancelled (paused ones too).
    bool isRunning(TweenHandle h) const;
    // Tweens not yet completed or cancelled.
    std::size_t count() const;

    // One frame of the loop, at the clock's current time.
    void step();

  private:
    struct Tween {
        std::uint64_t id;
        std::weak_ptr<Tweenable> target;
        std::shared_ptr<Tweenable> keep;  // plain tables are held, so that a delay always runs
        Tweenable* raw;  // the target, for lookups and for stepping while it is alive
        bool plain;
        std::vector<std::pair<std::string, double>> from, to;
        bool started = false;
        double startMs, time, delay;
        Easing easing;
        std::function<void()> onComplete;
        bool paused = false;
        bool dead = false;
    };
    TweenHandle add(std::shared_ptr<Tweenable> target, TweenParams params,
                    std::vector<std::pair<std::string, double>> fromValues);
    Tween* find(std::uint64_t id);
    const Tween* find(std::uint64_t id) const;

    const Clock& clock_;
    std::vector<Tween> tweens_;  // in creation order, so ids are sorted
    std::uint64_t nextId_ = 1;
    double lastStepMs_ = -1;
};

}  // namespace platform
