#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/view_context.h"
#include "core/visit_scope.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/timer.h"

namespace platform {
class DisplayObject;
}

namespace game {

class Game;
class SceneManager;

// What a view's init receives: always an object, never nothing.
using Post = platform::Json;

// A screen. One instance per registered name, made the first time it is
// asked for; each visit runs init again on the same instance. Views keep
// their named objects and flags as members and drive play with `mode`.
// A view is also what the shared operations take first (ViewContext).
class View : public ViewContext {
  public:
    explicit View(Game& g);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void init(const Post& post) { (void)post; }
    virtual void touch(const platform::TouchEvent& e) { (void)e; }
    virtual void play(const platform::FrameEvent& e) { (void)e; }
    virtual void final() {}
    // Views that take suspend, resume and exit say so.
    virtual bool hasOnSystem() const { return false; }
    virtual void onSystem(platform::SystemEventType type) { (void)type; }

    // The name it is registered under ("mode_logo").
    const std::string& viewName() const { return name_; }
    // This visit's timers, tweens, delays and listeners: cancelled before
    // final (see VisitScope for what is kept instead).
    VisitScope& visit() { return visit_; }

    // ViewContext: the game's alerts, the manager's switches and ALERT.
    AlertPresenter& alerts() override;
    ViewNavigator& navigator() override;
    AlertHold& ALERT() override;

    Game& game;
    SceneManager& gm;
    int mode = 0;
    // The range overlays' cycle of this view: the holder being cycled and its pending step.
    std::weak_ptr<platform::DisplayObject> rangeImageViewObj;
    platform::TimerHandle rangeImageViewTrans;

  private:
    friend class Game;
    std::string name_;
    VisitScope visit_;
};

// Makes a screen's visit fields, in its init. (From a value: clang 14 cannot default-construct
// in place a nested struct with member initializers.)
template <class Visit>
Visit& beginVisit(std::optional<Visit>& now) {
    return now.emplace(Visit{});
}

// A screen's visit fields (the optional its init makes and its final drops), or between visits
// an empty set: what the screen's accessors show then.
template <class Visit>
const Visit& visitOrEmpty(const std::optional<Visit>& now) {
    static const Visit none{};
    return now ? *now : none;
}

}  // namespace game
