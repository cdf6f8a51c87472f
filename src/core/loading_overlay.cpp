/*
 * Runs a repeating wait display above the screens. playFunc() shows it, counts a step and
 * schedules rotateFunc(), which turns both pictures and calls playFunc() again, so one outside
 * call keeps it going until stopFunc() cancels the pending step. That step is held in transObj_,
 * which these methods share. When the count reaches its limit, a question offers to wait on or to
 * leave for the title.
 */
#include "core/loading_overlay.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view_names.h"

namespace game {

LoadingOverlay::LoadingOverlay(Game& game, platform::Group& parent)
    : game_(game), group_(parent.newGroup()) {
    group_->name = "nowLoadingGroup";
    // The rectangle is placed by its centre: on a stage 320 wide the veil is 370 wide, its centre
    // is at x 135 and it spans -50 to 320.
    auto veil = group_->newRect(kVeilLeft + kVeilWidth / 2, kVeilTop + kVeilHeight / 2, kVeilWidth,
                                kVeilHeight);
    veil->name = "nowLoading_veil";
    veil->setFillColor(0, 0, 0, 200);
    swallowTouches(*veil);

    loading_ = group_->newGroup();
    loading_->name = "loading";
    loading_->x = platform::kStageWidth / 2;
    loading_->y = platform::kStageHeight / 2;
    const DrawEnv env = game.drawEnv();
    imgA_ = setImage(env, *loading_, "image/loading/1.png");
    imgA_->xScale = imgA_->yScale = 0.5;
    imgB_ = setImage(env, *loading_, "image/loading/2.png");
    imgB_->xScale = imgB_->yScale = 0.5;
    auto text = drawText(env, "Now Loading...", 0, 0, 10, platform::Color{0, 0, 0, 255},
                         TextStyle::FullWhite);
    text->y = 60;
    loading_->insert(text);

    // Needs both pictures to exist, since it resets their rotation.
    stopFunc();
}

LoadingOverlay::~LoadingOverlay() {
    game_.platform.tweens().cancel(transObj_);
}

void LoadingOverlay::playFunc() {
    auto& tweens = game_.platform.tweens();
    // Keeps a single chain of steps; without it a second call would leave two running and the
    // count would climb too fast.
    tweens.cancel(transObj_);
    group_->alpha = 1;
    if (game_.ui.ALERT.any()) {
        // An alert in ALERT resets the count rather than pausing it, so the full wait starts over
        // once it is gone.
        count_ = 0;
    } else {
        ++count_;
    }
    // Tested for equality, so the question opens once at step 600 and not again at 601; after a
    // reset it can open anew.
    if (count_ == kTimeoutSteps) showTimeoutAlert();
    transObj_ = tweens.delay(kStepMs, guard_.wrap([this] { rotateFunc(); }));
}

void LoadingOverlay::rotateFunc() {
    auto& tweens = game_.platform.tweens();
    auto turn = [&tweens](const std::shared_ptr<platform::Image>& img, double by) {
        platform::TweenParams tp;
        // Relative to the present angle, so the turns add up: 0, 5, 10 degrees for one picture and
        // 0, -5, -10 for the other.
        tp.props = {{"rotation", img->rotation + by}};
        tp.time = kStepMs;
        tweens.to(img, tp);
    };
    turn(imgA_, 5);
    turn(imgB_, -5);
    playFunc();
}

void LoadingOverlay::stopFunc() {
    auto& tweens = game_.platform.tweens();
    tweens.cancel(transObj_);
    transObj_ = {};
    // Running turns end before the angles are reset, or they would overwrite the zero.
    tweens.cancelAll(imgA_.get());
    tweens.cancelAll(imgB_.get());
    imgA_->rotation = 0;
    imgB_->rotation = 0;
    count_ = 0;
    group_->alpha = 0;
}

std::optional<platform::AlertHandle> LoadingOverlay::timeoutAlert() const {
    if (timeoutAlert_ && game_.platform.alerts().isOpen(timeoutAlert_)) return timeoutAlert_;
    return std::nullopt;
}

void LoadingOverlay::showTimeoutAlert() {
    // Not held in ALERT: the count runs on while the question is up.
    timeoutAlert_ = game_.platform.alerts().show(getTextData(215), getTextData(216),
                                                 {getTextData(217), getTextData(218)},
                                                 guard_.wrap([this](int button) {
                                                     timeoutAlert_ = {};
                                                     if (button == 1) {
                                                         // Waiting on starts from zero, so the question
                                                         // returns after another 600 counted steps.
                                                         count_ = 0;
                                                         return;
                                                     }
                                                     // During a fade or slide the switch waits
                                                     // until it has ended.
                                                     game_.gm().requestView(views::mode_title);
                                                 }));
}

}  // namespace game
