#pragma once

#include <memory>

#include "platform/display.h"

namespace game {

// The fade object's state.
enum class FadeCase { Stop, Fade, Complete };
// "stop", "fade" or "complete".
const char* fadeCaseName(FadeCase c);

// The white fade: one white rectangle over the stage, stepped once a frame
// from a start alpha to an end alpha. It lies above `back_ui` and `camera`
// only, so the HUD and the layers above stay visible. Kept across screens,
// like the manager's slides: they carry a switch from one screen to the next.
class Fade {
  public:
    // Builds the group with its rectangle on top of the parent.
    explicit Fade(platform::Group& parent);

    // Ignored while a fade runs; else the white starts at `startAlpha` and
    // reaches `endAlpha` after `frames` steps.
    void setFade(double startAlpha, double endAlpha, int frames);
    // One frame: nothing unless fading; once the steps are done, "complete".
    void fadePlay();
    // Back to "stop" at the end alpha (unless already stopped).
    void fadeStop();

    FadeCase cased() const { return cased_; }
    // A camera slide holds the fade object at "fade" while it runs.
    void setCased(FadeCase c) { cased_ = c; }

    double alpha() const { return rect_->alpha; }
    double endAlpha() const { return endAlpha_; }
    double addAlpha() const { return addAlpha_; }
    int alphaCount() const { return alphaCnt_; }

    const std::shared_ptr<platform::Group>& group() const { return group_; }
    const std::shared_ptr<platform::Rect>& rect() const { return rect_; }

  private:
    std::shared_ptr<platform::Group> group_;
    std::shared_ptr<platform::Rect> rect_;
    FadeCase cased_ = FadeCase::Stop;
    double endAlpha_ = 0;
    double addAlpha_ = 0;
    int alphaCnt_ = 0;
};

}  // namespace game
