#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/view.h"
#include "core/view_context.h"
#include "platform/platform.h"

namespace game {

class Game;
class Fade;
class LoadingOverlay;

// The one scene manager: the display layers, screen switches with the white
// fade or a camera slide, and the forwarding of frames, touches and system
// events to the current view. A switch ends the old view's visit scope just
// before its final and begins the new one's before its init. Its fades,
// slides and touch sparkles are kept: they belong to no screen's visit.
class SceneManager {
  public:
    // The white fade's steps each way; the switch comes in the frame after them.
    static constexpr int kFadeFrames = 5;
    static constexpr double kSlideMs = 300;
    static constexpr int kSparkles = 20;
    static constexpr double kSparkleMs = 500;

    explicit SceneManager(Game& game);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Builds the layers, the loading overlay and the slide blocker on the
    // stage (once; the game does it when it is made).
    void build();

    // Asks for a switch to the view registered under the name; refuses (false,
    // nothing changes) while a fade or slide runs, or when no view has that
    // name. A post or slide kind is kept only when given. A caller that must
    // switch either asks again (the logo asks every frame) or uses requestView.
    bool setView(std::string_view view, std::optional<Post> post = std::nullopt,
                 std::optional<std::string> fadeCase = std::nullopt);
    // Queues a switch with the white fade that must happen (the ways back to
    // the title; an empty post unless given): asked at once, or, while a fade
    // or slide runs, as soon as it has ended. A later request replaces a
    // waiting one. Only an unknown name is refused (false, with a log line).
    bool requestView(std::string_view view, Post post = Post::object());
    // The scene manager as the shared operations see it (requestView).
    ViewNavigator& navigator() { return navigator_; }

    // The last switch asked for by setView or requestView, kept also when it
    // was refused, so a check can see a request for a screen that is not registered.
    struct Asked {
        std::string view;
        Post post = Post::object();
        // Empty when accepted or queued; else why it was refused.
        std::string refused;
    };
    const std::optional<Asked>& lastAsked() const { return lastAsked_; }

    void play(const platform::FrameEvent& e);
    // True: the touch counts as taken.
    bool touch(const platform::TouchEvent& e);
    void onSystem(platform::SystemEventType type);

    View* nowView() const { return nowView_; }
    View* nextView() const { return nextView_; }
    const Post& post() const { return post_; }
    const std::optional<std::string>& fadeCase() const { return fadeCase_; }
    const std::optional<std::string>& queuedView() const { return queued_; }
    // True while a white fade or a slide runs.
    bool busy() const;
    bool sliding() const { return sliding_; }

    // Layers, bottom first.
    const std::shared_ptr<platform::Group>& back_ui() const { return back_ui_; }
    const std::shared_ptr<platform::Group>& camera() const { return camera_; }
    const std::shared_ptr<platform::Group>& front_ui() const { return front_ui_; }
    const std::shared_ptr<platform::Group>& status_view() const { return status_view_; }
    const std::shared_ptr<platform::Group>& button_ui() const { return button_ui_; }
    const std::shared_ptr<platform::Group>& front_adv() const { return front_adv_; }
    const std::shared_ptr<platform::Group>& front_message() const { return front_message_; }
    const std::shared_ptr<platform::Group>& touch_effect() const { return touch_effect_; }
    const std::shared_ptr<platform::Group>& slideBlocker() const { return slideBlocker_; }
    Fade& fade() { return *fade_; }
    LoadingOverlay& nowLoadingGroup() { return *nowLoading_; }

    // The offset a slide kind moves the camera to (x right, y down); (0, 0)
    // for a kind that is not one of the five.
    static platform::Point slideOffset(const std::string& kind);

  private:
    class Navigator : public ViewNavigator {
      public:
        explicit Navigator(SceneManager& gm) : gm_(gm) {}
        void requestView(const std::string& view) override { gm_.requestView(view); }

      private:
        SceneManager& gm_;
    };

    // Old view's final, new view's init, and the bookkeeping between them.
    void switchViews();
    void startSlide();
    void sparkles(double x, double y);
    void applyQueued();
    void accept(View* v, std::optional<Post> post, std::optional<std::string> fadeCase);
    void ask(std::string_view view, const std::optional<Post>& post, std::string refused);

    Game& game_;
    Navigator navigator_{*this};
    View* nowView_ = nullptr;
    View* nextView_ = nullptr;
    Post post_ = Post::object();
    std::optional<std::string> fadeCase_;
    std::optional<std::string> queued_;
    Post queuedPost_ = Post::object();
    std::optional<Asked> lastAsked_;
    bool sliding_ = false;
    std::shared_ptr<platform::Group> back_ui_, camera_, front_ui_, status_view_, button_ui_,
        front_adv_, front_message_, touch_effect_, slideBlocker_;
    std::unique_ptr<Fade> fade_;
    std::unique_ptr<LoadingOverlay> nowLoading_;
    // Lets tween completions that outlive the manager do nothing.
    platform::CallbackGuard guard_;
};

}  // namespace game
