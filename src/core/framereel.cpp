/*
 * Builds a flip-book group from image paths and steps it with a chain of one-frame delays. newAnim
 * inserts the frames hidden, shows the first and sets maxFrame; transSimpleAnimationFunc then
 * starts tick, which counts, changes frames through stopAtFrame and schedules itself again. The
 * chain holds the animation weakly, so it never keeps a dropped one alive.
 */
#include "core/framereel.h"

namespace game {

void FrameAnim::stopAtFrame(int n) {
    if (n < 1 || n > numChildren()) return;
    // Hiding comes before showing, so asking for the frame already shown leaves it visible.
    if (auto cur = child(current_)) cur->isVisible = false;
    current_ = n;
    child(n)->isVisible = true;
}

namespace framereel {

std::shared_ptr<FrameAnim> newAnim(const DrawEnv& env, const std::vector<std::string>& paths) {
    auto anim = std::make_shared<FrameAnim>(&env.stage());
    for (const auto& path : paths) {
        if (path.empty()) break;
        auto image = setImage(env, *anim, path);
        image->isVisible = false;
    }
    if (anim->numChildren() > 0) anim->child(1)->isVisible = true;
    anim->maxFrame = anim->numChildren();
    return anim;
}

}  // namespace framereel

namespace {

void tick(platform::Tweens& tweens, const std::weak_ptr<FrameAnim>& weak,
          const std::shared_ptr<std::function<void()>>& onEnd) {
    auto anim = weak.lock();
    if (!platform::alive(anim)) return;
    // With fps 3 every third tick changes the frame; frame starts at 0, so the first change lands
    // on frame 1.
    if (++anim->animTimer >= anim->fps) {
        if (++anim->frame > anim->maxFrame) {
            if (anim->loop == 0) {
                anim->frame = 1;
            } else if (anim->loop > 1) {
                // With loop 2 the first pass ends here and leaves 1; the second pass ends in the
                // removal below.
                --anim->loop;
                anim->frame = 1;
            } else {
                // Removed before onEnd runs, and the return schedules no further tick.
                anim->removeSelf();
                if (*onEnd) (*onEnd)();
                return;
            }
        }
        anim->stopAtFrame(anim->frame);
        anim->animTimer = 0;
    }
    // A delay of its own, not a tween on the animation: pausing or cancelling
    // the animation's tweens must not freeze it. Removal ends the chain at
    // the next step.
    tweens.delay(platform::kFrameMs, [&tweens, weak, onEnd] { tick(tweens, weak, onEnd); });
}

}  // namespace

void transSimpleAnimationFunc(platform::Tweens& tweens, const std::shared_ptr<FrameAnim>& anim,
                              std::function<void()> onEnd) {
    tick(tweens, anim, std::make_shared<std::function<void()>>(std::move(onEnd)));
}

}  // namespace game
