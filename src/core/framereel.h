#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/image_load.h"
#include "platform/platform.h"

namespace game {

// A flip-book animation: a group with one image per frame, centred on its
// origin, exactly one visible at a time. Frames count from 1; frame 1 shows
// from creation. The ticker reads and updates the fields below; callers set
// them after creation (and may keep further fields in `vars`).
class FrameAnim : public platform::Group {
  public:
    explicit FrameAnim(platform::Stage* stage) : platform::Group(stage) {}

    int animTimer = 0;  // ticks since the last frame change
    int frame = 0;      // frame shown last by the ticker
    int fps = 1;        // display ticks per frame, 1 or more
    int maxFrame = 0;   // frames in the cycle
    int loop = 0;       // 0: for ever; n: play the cycle n times, then remove it

    int frameCount() const { return numChildren(); }
    int currentFrame() const { return current_; }
    // Hides the current frame and shows frame n; a number outside the frames
    // changes nothing.
    void stopAtFrame(int n);

  private:
    int current_ = 1;
};

namespace framereel {

// One frame per path, read in order up to the first empty path. A path
// under "image/document/" is a downloaded asset (".txt" added on Android);
// a frame that cannot be loaded shows "image/ui/white.png", so the frame
// count never changes. The group has no parent yet.
std::shared_ptr<FrameAnim> newAnim(const DrawEnv& env, const std::vector<std::string>& paths);

}  // namespace framereel

// Steps the animation once per display tick, the first step at once: every
// `fps` ticks the next frame; past `maxFrame` it starts again (loop 0), uses
// up one play (loop above 1), or removes the animation and calls onEnd. An
// animation removed by its owner just stops: onEnd is not called then.
void transSimpleAnimationFunc(platform::Tweens& tweens, const std::shared_ptr<FrameAnim>& anim,
                              std::function<void()> onEnd = nullptr);

}  // namespace game
