/*
 * Turns a ring of figures by easing one angle. addFigure fills chara, start fixes the step between
 * figures, and a tap or swipe moves target and frontNoIndex by one; timed easeStep calls then
 * bring degBase towards target, and rotateFunc places the figures for degBase and renews the
 * plate. The object must be owned by a shared_ptr, since timers and listeners reach it through
 * weak_from_this and do nothing once it is gone. The figures have to be added before start, which
 * derives the step from their number.
 */
#include "screens/title/chara_carousel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/view.h"
#include "rules/chara_art.h"
#include "rules/chara_data.h"

namespace game {

namespace {

const platform::Color kNameColor{120, 0, 0, 255};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

}  // namespace

CharaCarousel::CharaCarousel(View& view, std::shared_ptr<platform::Group> charaGroup,
                             std::shared_ptr<platform::Group> nameGroup, PlateExtra extra)
    : view_(view),
      charaGroup_(std::move(charaGroup)),
      nameGroup_(std::move(nameGroup)),
      extra_(std::move(extra)) {}

// The reference points into the vector, so the next addFigure may invalidate it.
CharaCarousel::Figure& CharaCarousel::addFigure(std::int64_t no, int partyIndex) {
    auto group = charaGroup_->newGroup();
    group->name = "chara_" + std::to_string(no);
    setCharaArt(view_.game.drawEnv(), *group, static_cast<int>(no));
    chara.push_back({group, no, partyIndex});
    return chara.back();
}

void CharaCarousel::start() {
    if (chara.empty()) return;
    // Whole degrees between neighbours: 5 figures stand 72 apart.
    once = static_cast<int>(std::floor(360.0 / static_cast<double>(chara.size())));
    degBase = target = 0;
    frontNoIndex = 1;
    frontNo = chara.front().no;
    rotateFunc();
    easeCarousel();
}

const CharaCarousel::Figure* CharaCarousel::front() const {
    if (frontNoIndex < 1 || frontNoIndex > static_cast<int>(chara.size())) return nullptr;
    return &chara[frontNoIndex - 1];
}

void CharaCarousel::rotateFunc() {
    std::vector<std::pair<double, platform::Group*>> depth;
    for (std::size_t i = 0; i < chara.size(); ++i) {
        platform::Group& g = *chara[i].group;
        if (!g.exists()) continue;
        // y grows downwards, so 90 degrees is the nearest point of the ellipse; figure 1 stands
        // there when degBase is 0.
        const double theta = radians(once * static_cast<double>(i) + 90 + degBase);
        const double e = kRadiusY * std::sin(theta);
        const double h = g.height();
        // The scale follows where the figure's top would stand unscaled.
        const double y0 = kCenterY + e - h / 2;
        // A figure 200 high at the front has y0 = 300 + 60 - 100 = 260 and s = 0.5 + 115 * 0.0015
        // = 0.6725; at the back y0 = 140 gives 0.4925.
        const double s = 0.5 - std::floor(145 - y0) * 0.0015;
        g.x = kCenterX + kRadiusX * std::cos(theta);
        g.xScale = g.yScale = s;
        // Half the scaled height above the ellipse point, so the foot stays on the ellipse at any
        // scale.
        g.y = kCenterY + e - h * s / 2;
        depth.emplace_back(g.y, &g);
    }
    // The lowest figure is the nearest: drawn over the others.
    std::stable_sort(depth.begin(), depth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [y, g] : depth) g->toFront();

    if (!front()) return;
    // plated is needed beside the name: a front character with an empty name would match the
    // initial name and get no plate.
    if (!plated || lookupCharaData(static_cast<int>(frontNo)).name != name) renewPlate();
}

void CharaCarousel::renewPlate() {
    if (!nameGroup_ || !nameGroup_->exists()) return;
    // rotateFunc has checked that front() is not null; any other caller must do the same.
    const Figure& f = *front();
    const DrawEnv env = view_.game.drawEnv();
    resetViewB(*nameGroup_);
    name = lookupCharaData(static_cast<int>(f.no)).name;
    plated = true;
    // The front figure stands on its place by now or eases to it: the plate
    // goes where the front's foot will rest.
    const double footX = kCenterX;
    const double footY = kCenterY + kRadiusY;
    auto plate = setImage(env, *nameGroup_, "image/shop/name_base.png");
    plate->name = "name_plate";
    plate->xScale = plate->yScale = 0.5;
    plate->x = footX;
    plate->y = footY;
    auto text = drawText(env, name, 0, 0, 12, kNameColor, TextStyle::Plain);
    text->name = "name_text";
    text->x = footX;
    text->y = footY;
    if (text->contentWidth() > kNameWidthMax) text->xScale = kNameWidthMax / text->contentWidth();
    nameGroup_->insert(text);
    // rotateFunc's scale for a figure at the very front, so the tap area lies where the figure
    // will rest even while it is still easing there.
    const double scale =
        0.5 - std::floor(145 - (kCenterY + kRadiusY - f.group->height() / 2)) * 0.0015;
    auto area = nameGroup_->newRect(footX, footY - f.group->height() * scale / 2, kTapAreaWidth,
                                    kTapAreaHeight);
    area->name = "name_tap";
    area->setFillColor(0, 0, 0);
    area->alpha = 0.1;
    if (extra_) extra_(*nameGroup_, f, area, footY + plate->contentHeight() / 2);
}

void CharaCarousel::easeCarousel() {
    if (chara.size() <= 1) return;
    std::weak_ptr<CharaCarousel> weak = weak_from_this();
    autoScroll = view_.visit().performWithDelay(kStepMs, [weak](const platform::TimerEvent&) {
        if (auto self = weak.lock()) self->easeStep();
    });
}

void CharaCarousel::easeStep() {
    if (!charaGroup_ || !charaGroup_->exists()) return;
    // Each step covers a fifth of the rest: from 72 degrees to 57.6, then 46.08. Twenty steps,
    // about 200 ms, bring it within 1 degree, where it snaps to target.
    degBase += (target - degBase) * 0.2;
    if (std::abs(target - degBase) > 1) {
        rotateFunc();
        easeCarousel();
        return;
    }
    degBase = target;
    rotateFunc();
    swipe = Swipe::None;
    swipeMove = false;
}

void CharaCarousel::frontChanged() {
    frontNo = chara[frontNoIndex - 1].no;
    easeCarousel();
}

void CharaCarousel::turnToNext() {
    if (chara.empty()) return;
    // Figure 2 of 5 stands at 90 + 72 = 162 degrees, left of the front, and taking 72 away brings
    // it to 90. The target is not wrapped at 360, so passing from the last figure to the first is
    // one more step the same way.
    target -= once;
    frontNoIndex = frontNoIndex >= static_cast<int>(chara.size()) ? 1 : frontNoIndex + 1;
    frontChanged();
}

void CharaCarousel::turnToPrevious() {
    if (chara.empty()) return;
    target += once;
    frontNoIndex = frontNoIndex <= 1 ? static_cast<int>(chara.size()) : frontNoIndex - 1;
    frontChanged();
}

void CharaCarousel::makeArrows(platform::Group& group, double y, double leftX, double rightX) {
    const DrawEnv env = view_.game.drawEnv();
    std::weak_ptr<CharaCarousel> weak = weak_from_this();
    for (const bool left : {true, false}) {
        auto arrow = setImage(env, group, "image/home/arrow_s.png");
        arrow->name = left ? "arrow_left" : "arrow_right";
        arrow->xScale = left ? 0.5 : -0.5;
        arrow->yScale = 0.5;
        arrow->x = left ? leftX : rightX;
        arrow->y = y;
        // Every tap counts, also while the figures still move.
        arrow->addTapListener([weak, left](const platform::TapEvent&) {
            // The next figure in the list stands to the left, hence the left arrow calls
            // turnToNext.
            if (auto self = weak.lock()) left ? self->turnToNext() : self->turnToPrevious();
            return true;
        });
    }
}

void CharaCarousel::makeSwipeArea(platform::Group& group, double x, double y, double width,
                                  double height) {
    swipeRect = group.newRect(x, y, width, height);
    swipeRect->name = "swipe_area";
    swipeRect->alpha = 0;
    // An invisible object gets no touches unless it is marked hit testable.
    swipeRect->isHitTestable = true;
    swipeRect->toBack();
    std::weak_ptr<CharaCarousel> weak = weak_from_this();
    // Weak, because the rectangle holds this listener and a strong pointer would keep it alive.
    std::weak_ptr<platform::Rect> weakRect = swipeRect;
    platform::Stage& stage = view_.game.platform.stage();
    swipeRect->addTouchListener([weak, weakRect, &stage](const platform::TouchEvent& e) {
        auto self = weak.lock();
        if (!self) return false;
        switch (e.phase) {
            case platform::TouchPhase::Began:
                self->swipeStartX_ = e.x;
                stage.setFocus(weakRect.lock(), e.id);
                break;
            case platform::TouchPhase::Moved: {
                const double d = self->swipeStartX_ - e.x;
                // A drag from x 100 to 160 gives d = -60, beyond the limit of 50, and means Left:
                // the figure at the left comes forward.
                if (d < -kSwipeMin) self->swipe = Swipe::Left;
                if (d > kSwipeMin) self->swipe = Swipe::Right;
                break;
            }
            case platform::TouchPhase::Cancelled:
                stage.setFocus(nullptr, e.id);
                break;
            case platform::TouchPhase::Ended:
                stage.setFocus(nullptr, e.id);
                // One swipe turns one step; the flags clear when the turn ends.
                if (self->swipe != Swipe::None && !self->swipeMove) {
                    self->swipeMove = true;
                    self->swipe == Swipe::Left ? self->turnToNext() : self->turnToPrevious();
                }
                break;
        }
        return true;
    });
}

}  // namespace game
