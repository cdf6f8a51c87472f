/*
 * Carries the game from one view to the next, behind a fade or a camera slide, and passes frames,
 * touches and system events to the current view. A request through setView or requestView only
 * stores the next view, its post and its fade case; play, run once a frame, then starts the fade
 * or slide and has switchViews swap the views. While a transition runs, setView refuses and
 * requestView queues. build must run before the rest, because they use the fade and the layers it
 * creates.
 */
#include "core/scene_manager.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/draw_kit.h"
#include "core/fade.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "platform/log.h"

namespace game {

namespace {

constexpr const char* kSparkleImage = "image/effect/fever_screenB.png";

std::shared_ptr<platform::Group> layer(platform::Group& root, const char* name) {
    auto g = root.newGroup();
    g->name = name;
    return g;
}

}  // namespace

SceneManager::SceneManager(Game& game) : game_(game) {}

// Defaulted here, where Fade and LoadingOverlay are complete types, as deleting them through
// unique_ptr requires.
SceneManager::~SceneManager() = default;

void SceneManager::build() {
    // back_ui_ doubles as the mark that build has run, so a second call adds no second set of
    // layers.
    if (back_ui_) return;
    platform::Group& root = *game_.platform.stage().root();
    back_ui_ = layer(root, "back_ui");
    camera_ = layer(root, "camera");
    fade_ = std::make_unique<Fade>(root);
    front_ui_ = layer(root, "front_ui");
    status_view_ = layer(root, "status_view");
    button_ui_ = layer(root, "button_ui");
    front_adv_ = layer(root, "front_adv");
    front_message_ = layer(root, "front_message");
    touch_effect_ = layer(root, "touch_effect");
    nowLoading_ = std::make_unique<LoadingOverlay>(game_, root);

    slideBlocker_ = layer(root, "slideBlocker");
    // The same box as the loading overlay's veil.
    auto block = slideBlocker_->newRect(LoadingOverlay::kVeilLeft + LoadingOverlay::kVeilWidth / 2,
                                        LoadingOverlay::kVeilTop + LoadingOverlay::kVeilHeight / 2,
                                        LoadingOverlay::kVeilWidth, LoadingOverlay::kVeilHeight);
    block->setFillColor(0, 0, 0, 1);
    swallowTouches(*block);
    // Alpha alone switches the blocker: startSlide raises it to 1 and the end of the slide puts it
    // back to 0.
    slideBlocker_->alpha = 0;
}

bool SceneManager::busy() const {
    // A fade that is Complete does not count as busy, so a request can arrive in that very frame;
    // play has branches for it.
    return sliding_ || fade_->cased() == FadeCase::Fade;
}

void SceneManager::ask(std::string_view view, const std::optional<Post>& post,
                       std::string refused) {
    // Records the latest request for inspection and changes nothing else. An empty `refused` means
    // it was accepted or queued.
    lastAsked_ = Asked{std::string(view), post && post->is_object() ? *post : Post::object(),
                       std::move(refused)};
}

bool SceneManager::setView(std::string_view view, std::optional<Post> post,
                           std::optional<std::string> fadeCase) {
    if (busy()) {
        // A screen that repeats its request until accepted (the logo) does
        // not hide that the switch it asked for is under way.
        if (!nextView_ || nextView_->viewName() != view) ask(view, post, "a fade or slide runs");
        return false;
    }
    View* v = game_.view(view);
    if (!v) {
        ask(view, post, "not a registered view");
        platform::logInfo("setView refused: " + std::string(view) + " is not a registered view");
        return false;
    }
    // Must precede accept, which moves the post away.
    ask(view, post, "");
    accept(v, std::move(post), std::move(fadeCase));
    return true;
}

// An absent post or fade case leaves the stored one as it was. For the fade case, "" selects the
// plain fade and a text such as "left" selects a slide. A second accept before the switch replaces
// the view of the first.
void SceneManager::accept(View* v, std::optional<Post> post, std::optional<std::string> fadeCase) {
    nextView_ = v;
    if (post) post_ = post->is_object() ? std::move(*post) : Post::object();
    if (fadeCase) {
        if (fadeCase->empty()) {
            fadeCase_.reset();
        } else {
            fadeCase_ = std::move(*fadeCase);
        }
    }
}

// True means accepted or queued, not that the switch has begun. The name is checked before
// queueing, so an unknown view is refused at once.
bool SceneManager::requestView(std::string_view view, Post post) {
    if (!post.is_object()) post = Post::object();
    if (!game_.hasView(view)) {
        ask(view, post, "not a registered view");
        platform::logInfo("switch refused: " + std::string(view) + " is not a registered view");
        return false;
    }
    ask(view, post, "");
    if (busy()) {
        // There is one place in the queue: a newer request replaces the one waiting.
        queued_ = std::string(view);
        queuedPost_ = std::move(post);
        return true;
    }
    // Drops an older request still waiting, which would otherwise be applied later and override
    // this one.
    queued_.reset();
    accept(game_.view(view), std::move(post), std::string());
    return true;
}

void SceneManager::applyQueued() {
    if (!queued_ || busy()) return;
    View* v = game_.view(*queued_);
    queued_.reset();
    // The exchange leaves a fresh empty object behind rather than a moved-from value.
    if (v) accept(v, std::exchange(queuedPost_, Post::object()), std::string());
}

void SceneManager::play(const platform::FrameEvent& e) {
    // (A slide pending while the white runs, asked by a view's init during
    // the switch, waits for the white to finish.)
    if (!sliding_) fade_->fadePlay();
    // Runs before nextView_ is tested, so a switch the view asks for here starts in the same
    // frame.
    if (nowView_) nowView_->play(e);
    // Comes after the view's play, so what that play has just put on the layer goes too. This
    // repeats each frame while a switch is pending.
    if (nextView_) status_view_->removeAll();
    if (nextView_ && !sliding_) {
        // A slide asked for in the frame the white fade-out completed: the
        // white is already full, so the switch goes on as a white fade.
        if (fadeCase_ && fade_->cased() == FadeCase::Complete && fade_->endAlpha() >= 1) {
            fadeCase_.reset();
        }
        if (!fadeCase_) {
            if (fade_->cased() == FadeCase::Complete) {
                switchViews();
                fade_->setFade(1, 0, kFadeFrames);
            } else {
                // Reached in every frame until the fade reports Complete, not only in the first.
                fade_->setFade(0, 1, kFadeFrames);
            }
        } else {
            // A slide asked for in the frame a fade-in completed starts once
            // that fade has stopped.
            if (fade_->cased() == FadeCase::Complete) fade_->fadeStop();
            if (fade_->cased() == FadeCase::Stop) startSlide();
        }
    }
    // Retires a finished fade that no switch took up. A slide is left out because it sets the
    // fade's state itself.
    if (!fadeCase_ && !sliding_ && fade_->cased() == FadeCase::Complete) fade_->fadeStop();
    // Kept last, so that a fade stopped just above already lets the queued view in; its own fade
    // begins with the next play.
    applyQueued();
}

void SceneManager::switchViews() {
    // Taken as copies because the members are overwritten before these are used. Both may be the
    // same view, which then gets its final and a new init.
    View* old = nowView_;
    View* next = nextView_;
    Post post = std::move(post_);
    if (!post.is_object()) post = Post::object();
    // The bookkeeping comes first, so that a request made by the new view's
    // init is kept rather than wiped out after it.
    post_ = Post::object();
    fadeCase_.reset();
    nextView_ = nullptr;
    nowView_ = next;
    // The old visit's timers, tweens and listeners stop before its final.
    if (old) {
        old->visit().end();
        old->final();
    }
    if (next) {
        next->visit().begin();
        next->init(post);
    }
}

// Gives where the camera goes while the old view leaves. For "left" it moves to x 100, jumps to
// -100 and returns to 0 with the new view. An unknown kind stays in place and only fades.
platform::Point SceneManager::slideOffset(const std::string& kind) {
    if (kind == "left") return {100, 0};
    if (kind == "right") return {-100, 0};
    if (kind == "up") return {0, 100};
    if (kind == "down") return {0, -100};
    if (kind == "downup") return {0, 100};
    return {0, 0};
}

void SceneManager::startSlide() {
    sliding_ = true;
    // Borrows the fade's state without running a fade: play skips fadePlay while sliding_ is set,
    // so nothing advances it.
    fade_->setCased(FadeCase::Fade);
    slideBlocker_->alpha = 1;
    // Copied now because switchViews clears fadeCase_ halfway through the slide.
    const std::string kind = fadeCase_.value_or("");
    const platform::Point out = slideOffset(kind);
    // "downup" comes back from below, like it went; the others from the opposite side.
    const platform::Point in = kind == "downup" ? out : platform::Point{-out.x, -out.y};

    platform::TweenParams first;
    first.props = {{"x", out.x}, {"y", out.y}, {"alpha", 0}};
    first.time = kSlideMs;
    first.easing = platform::Easing::OutExpo;
    first.onComplete = guard_.wrap([this, in] {
        // The camera is at alpha 0 here, so neither the jump to the other side nor the swap of
        // views shows.
        camera_->x = in.x;
        camera_->y = in.y;
        switchViews();
        platform::TweenParams second;
        second.props = {{"x", 0}, {"y", 0}, {"alpha", 1}};
        second.time = kSlideMs;
        second.easing = platform::Easing::OutExpo;
        second.onComplete = guard_.wrap([this] {
            slideBlocker_->alpha = 0;
            sliding_ = false;
            // Stop, not Complete, which play would take for a finished fade and use to switch a
            // view the new one's init may have asked for.
            fade_->setCased(FadeCase::Stop);
        });
        game_.platform.tweens().to(camera_, second);
    });
    game_.platform.tweens().to(camera_, first);
}

// Reports every touch as handled, including those dropped during a transition or before the first
// view.
bool SceneManager::touch(const platform::TouchEvent& e) {
    if (busy()) return true;
    if (!nowView_) return true;
    nowView_->touch(e);
    if (e.phase == platform::TouchPhase::Began && game_.ui.TOUCH_EFF) sparkles(e.x, e.y);
    if (e.phase == platform::TouchPhase::Ended || e.phase == platform::TouchPhase::Cancelled) {
        // The view has already seen the event, so a long touch it registers while handling this
        // release is cancelled as well.
        if (game_.ui.longTouch) game_.platform.timers().cancel(game_.ui.longTouch);
        game_.ui.longTouch = {};
    }
    return true;
}

void SceneManager::sparkles(double x, double y) {
    // A new touch clears the sparkles of the last one, even those still moving.
    touch_effect_->removeAll();
    platform::Random& random = game_.platform.random();
    const DrawEnv env = game_.drawEnv();
    for (int i = 0; i < kSparkles; ++i) {
        auto img = setImage(env, *touch_effect_, kSparkleImage);
        img->x = x;
        img->y = y;
        const double scale = static_cast<double>(random.intIn(1, 5)) * 0.1;
        img->xScale = img->yScale = scale;
        const double distance = static_cast<double>(random.intIn(35, 45));
        const double angle = static_cast<double>(random.intIn(0, 359)) * std::numbers::pi / 180;
        // Whole turns only: a draw of 2 gives 720 degrees, and 0 gives no spin.
        const double rotation = static_cast<double>(random.intIn(-2, 2)) * 360;
        platform::TweenParams tp;
        // The end point lies on a circle around the touch: distance 40 at 90 degrees keeps x and
        // adds 40 to y.
        tp.props = {{"x", x + distance * std::cos(angle)},
                    {"y", y + distance * std::sin(angle)},
                    {"xScale", 0.01},
                    {"yScale", 0.01},
                    {"rotation", rotation}};
        tp.time = kSparkleMs;
        // Held weakly, so the callback does not keep alive an image that a later touch has already
        // removed.
        tp.onComplete = [weak = std::weak_ptr<platform::Image>(img)] {
            if (auto s = weak.lock()) s->removeSelf();
        };
        game_.platform.tweens().to(img, tp);
    }
}

void SceneManager::onSystem(platform::SystemEventType type) {
    // System events that arrive during a transition are dropped, not kept for the next view.
    if (busy()) return;
    if (nowView_ && nowView_->hasOnSystem()) nowView_->onSystem(type);
}

}  // namespace game
