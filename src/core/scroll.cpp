/*
 * Scrolls a list by finger and lets it run on after release, with a bar that shows where the list
 * stands. The touch listener and the inertia steps share one ScrollState and both move the content
 * through place, which keeps it within its limits and moves the bar. A release with speed left
 * starts a chain of short tweens, each completion running one inertiaStep and scheduling the next.
 * The limits must be set on the content with setScrollLimits; until then both read as 0.
 */
#include "core/scroll.h"

#include <cmath>
#include <utility>

#include "core/game.h"

namespace game {

namespace {

using platform::TouchPhase;

// Holds what one scrolling list needs between events. Content, bar and the state itself are held
// weakly, because the touch area's listener owns the state and a strong link back could keep them
// all alive.
struct ScrollState {
    ScrollState(Game& g, std::weak_ptr<platform::Group> c) : game(g), content(std::move(c)) {}
    Game& game;
    std::weak_ptr<platform::Group> content;
    std::weak_ptr<platform::Rect> bar;
    double barStart = 0;
    double speed = 0;
    double touchY = 0;
    double contentY = 0;
    platform::TweenHandle barFade;
    bool fadingIn = false;
    bool fadingOut = false;
    std::weak_ptr<ScrollState> self;
};

// Starts a fade to the given alpha in place of the one running. The two flags tell place and
// fadeOut that a fade their way is under way, so that a stream of moves doesn't restart it.
void fadeBar(ScrollState& s, const std::shared_ptr<platform::Rect>& bar, double to) {
    s.game.platform.tweens().cancel(s.barFade);
    s.fadingIn = to > 0;
    s.fadingOut = to == 0;
    platform::TweenParams tp;
    tp.props = {{"alpha", to}};
    tp.time = kScrollBarFadeMs;
    tp.onComplete = [weak = s.self] {
        if (auto st = weak.lock()) st->fadingIn = st->fadingOut = false;
    };
    s.barFade = s.game.platform.tweens().to(bar, std::move(tp));
}

// Puts the content at y within its limits, moves the bar and shows it; true when y lay
// within both limits.
bool place(ScrollState& s, double y) {
    auto content = s.content.lock();
    if (!platform::alive(content)) return false;
    const double Ty = content->vars.value("Ty", 0.0);
    const double Ey = content->vars.value("Ey", 0.0);
    const double h = content->height();
    bool within = true;
    // With Ty 100, Ey 430 and height 600 the lowest y is -170: a y of -200 puts the bottom edge at
    // 400, so y becomes -170 and the result is false. The top limit is checked second and so wins
    // for a short list: with height 200 this step gives 230, which the next brings back to 100.
    if (y + h <= Ey) {
        within = within && y + h == Ey;
        y = Ey - h;
    }
    if (y > Ty) {
        within = false;
        y = Ty;
    }
    const bool moved = y != content->y;
    content->y = y;
    auto bar = s.bar.lock();
    if (platform::alive(bar)) {
        // The whole distance the list can travel, 270 in the example above; y -35 is then half
        // way, and the bar stands half way between barStart and kScrollBarEnd. A list too short to
        // scroll has no room, and its bar stays at the start.
        const double room = Ty - (Ey - h);
        const double r = room > 0 ? (Ty - y) / room : 0;
        bar->y = s.barStart + (kScrollBarEnd - s.barStart) * r;
        if (moved && !s.fadingIn && bar->alpha < 1) fadeBar(s, bar, 1);
    }
    return within;
}

void fadeOut(ScrollState& s) {
    auto bar = s.bar.lock();
    if (!platform::alive(bar) || s.fadingOut || bar->alpha == 0) return;
    fadeBar(s, bar, 0);
}

void inertiaStep(const std::shared_ptr<ScrollState>& s);

// The next step runs on the completion of a 10 ms tween on the content (`autoScroll`).
void scheduleStep(const std::shared_ptr<ScrollState>& s,
                  const std::shared_ptr<platform::Group>& content) {
    platform::TweenParams tp;
    tp.time = kScrollStepMs;
    tp.onComplete = [weak = std::weak_ptr<ScrollState>(s)] {
        if (auto st = weak.lock()) inertiaStep(st);
    };
    s->game.ui.autoScroll = s->game.platform.tweens().to(content, std::move(tp));
}

// Moves the list by the current speed, then slows it. A release at speed 10 falls to the stop
// speed after 44 steps, having moved the list about 99 points; running into a limit ends it
// sooner.
void inertiaStep(const std::shared_ptr<ScrollState>& s) {
    auto content = s->content.lock();
    if (!platform::alive(content)) return;
    s->game.ui.autoScroll = {};
    if (s->speed == 0) {
        fadeOut(*s);
        return;
    }
    const double y = content->y + s->speed;
    s->speed *= kScrollFriction;
    const bool within = place(*s, y);
    if (!within || std::abs(s->speed) <= kScrollStopSpeed) {
        fadeOut(*s);
        return;
    }
    scheduleStep(s, content);
}

}  // namespace

void setScrollLimits(platform::DisplayObject& content, double Ty, double Ey) {
    content.vars["Ty"] = Ty;
    content.vars["Ey"] = Ey;
}

void setScrollFunc(Game& game, const std::shared_ptr<platform::Group>& touchParent,
                   const std::shared_ptr<platform::Group>& content) {
    auto s = std::make_shared<ScrollState>(game, content);
    s->self = s;
    auto area = touchParent->newRect(160, 240, 320, 480);
    area->name = "scrollArea";
    area->alpha = 0;
    area->isHitTestable = true;

    // Worked out once, from the content's position and height at this call; a later change of
    // either doesn't move the bar's start.
    s->barStart = content->y - content->height() / 2 + kScrollBarHeight / 2;
    auto bar = touchParent->newRect(kScrollBarX, s->barStart, kScrollBarWidth, kScrollBarHeight);
    bar->name = "scrollBar";
    bar->alpha = 0;
    s->bar = bar;
    game.ui.scrollBar = bar;

    // The area owns the state: it lives as long as the screen keeps the area.
    area->addTouchListener([s](const platform::TouchEvent& e) {
        Game& g = s->game;
        // A touch in whatever phase stops the running inertia first, so that finger and tween
        // never move the list together.
        if (g.ui.autoScroll) g.platform.tweens().cancel(g.ui.autoScroll);
        g.ui.autoScroll = {};
        auto c = s->content.lock();
        if (!platform::alive(c)) return false;
        switch (e.phase) {
            case TouchPhase::Began:
                s->speed = 0;
                s->touchY = e.y;
                s->contentY = c->y;
                break;
            case TouchPhase::Moved: {
                const double before = c->y;
                place(*s, s->contentY + (e.y - s->touchY));
                const double travel = c->y - before;
                // Speed is the distance the list really moved in this event, so it is 0 against a
                // limit. A turn of direction gives 0 first: after speed 4, a travel of -3 sets 0,
                // and the next -3 sets -3.
                s->speed = travel * s->speed < 0 ? 0 : travel;
                break;
            }
            case TouchPhase::Ended:
                if (s->speed == 0) {
                    fadeOut(*s);
                } else {
                    scheduleStep(s, c);
                }
                break;
            case TouchPhase::Cancelled:
                break;
        }
        return false;
    });
}

}  // namespace game
