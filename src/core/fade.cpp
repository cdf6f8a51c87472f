/*
 * Steps a stage-sized white rectangle between two alphas: setFade arms a run, one fadePlay per
 * frame draws it, and the case then rests at Complete, where a new setFade is accepted again.
 */
#include "core/fade.h"

#include <algorithm>

#include "platform/types.h"

namespace game {

const char* fadeCaseName(FadeCase c) {
    switch (c) {
        case FadeCase::Stop:
            return "stop";
        case FadeCase::Fade:
            return "fade";
        case FadeCase::Complete:
            return "complete";
    }
    return "stop";
}

Fade::Fade(platform::Group& parent) : group_(parent.newGroup()) {
    group_->name = "fade";
    rect_ = group_->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                            platform::kStageWidth, platform::kStageHeight);
    rect_->name = "fade_white";
    rect_->setFillColor(255, 255, 255);
    rect_->alpha = 1;
}

void Fade::setFade(double startAlpha, double endAlpha, int frames) {
    if (cased_ == FadeCase::Fade || frames <= 0) return;
    rect_->alpha = std::clamp(startAlpha, 0.0, 1.0);
    endAlpha_ = endAlpha;
    // Negated because alphaCnt_ counts down: 0 to 1 in 4 frames gives -0.25, so fadePlay draws 1 -
    // 0.25 * 4 = 0 first, the end alpha on the fifth call, and turns to Complete on the sixth.
    addAlpha_ = -(endAlpha - startAlpha) / frames;
    alphaCnt_ = frames;
    cased_ = FadeCase::Fade;
}

void Fade::fadePlay() {
    if (cased_ != FadeCase::Fade) return;
    if (alphaCnt_ < 0) {
        cased_ = FadeCase::Complete;
        return;
    }
    rect_->alpha = std::clamp(endAlpha_ + addAlpha_ * alphaCnt_, 0.0, 1.0);
    --alphaCnt_;
}

void Fade::fadeStop() {
    if (cased_ == FadeCase::Stop) return;
    cased_ = FadeCase::Stop;
    rect_->alpha = std::clamp(endAlpha_, 0.0, 1.0);
    alphaCnt_ = 0;
}

}  // namespace game
