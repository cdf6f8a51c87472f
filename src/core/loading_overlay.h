#pragma once

#include <memory>
#include <optional>

#include "platform/display.h"
#include "platform/handle.h"
#include "platform/native_ui.h"
#include "platform/tween.h"
#include "platform/types.h"

namespace game {

class Game;

// The loading overlay: a dark veil that swallows every touch and tap, and a
// spinner that turns in steps of 50 ms while the screen waits. After 600
// steps counted while no alert is held in ALERT (30 s) it asks whether to
// wait on or to go back to the title. Kept across screens: its steps and
// question run on whichever screen is current (a screen stops it itself).
class LoadingOverlay {
  public:
    static constexpr int kTimeoutSteps = 600;
    static constexpr double kStepMs = 50;
    // The veil's box: from (-50, -50), the stage's width and height plus 50.
    static constexpr double kVeilLeft = -50, kVeilTop = -50;
    static constexpr double kVeilWidth = platform::kStageWidth + 50;
    static constexpr double kVeilHeight = platform::kStageHeight + 50;

    // Builds the overlay on top of the parent, stopped and hidden.
    LoadingOverlay(Game& game, platform::Group& parent);
    ~LoadingOverlay();
    LoadingOverlay(const LoadingOverlay&) = delete;
    LoadingOverlay& operator=(const LoadingOverlay&) = delete;

    // Shows the overlay and counts one step; each call restarts the 50 ms wait.
    void playFunc();
    // Hides the overlay and resets the count and the spinner.
    void stopFunc();
    // One turn of the spinner, then the next step.
    void rotateFunc();

    int count() const { return count_; }
    bool shown() const { return group_->alpha > 0; }
    // The time-out question while it is open.
    std::optional<platform::AlertHandle> timeoutAlert() const;

    const std::shared_ptr<platform::Group>& group() const { return group_; }
    const std::shared_ptr<platform::Group>& loading() const { return loading_; }
    const std::shared_ptr<platform::Image>& imgA() const { return imgA_; }
    const std::shared_ptr<platform::Image>& imgB() const { return imgB_; }

  private:
    void showTimeoutAlert();

    Game& game_;
    std::shared_ptr<platform::Group> group_;
    std::shared_ptr<platform::Group> loading_;
    std::shared_ptr<platform::Image> imgA_, imgB_;
    platform::TweenHandle transObj_;
    int count_ = 0;
    platform::AlertHandle timeoutAlert_;
    // Lets an answer that comes after the overlay is gone do nothing.
    platform::CallbackGuard guard_;
};

}  // namespace game
