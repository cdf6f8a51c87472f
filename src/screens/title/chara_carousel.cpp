#include "screens/title/chara_carousel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/view.h"
#include "rules/chara_data.h"

namespace game {

namespace {

constexpr double kNameMaxWidth = 120;
constexpr double kEaseShare = 0.2;
constexpr double kArrowInset = 25;
constexpr platform::Color kNameColour{90, 10, 10, 255};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

CarouselPlace carouselPlace(int i, double once, double degBase, double h) {
    using C = CharaCarousel;
    const double theta = radians(once * (i - 1) + 90 + degBase);
    const double x = C::kCentreX + C::kRadiusX * std::cos(theta);
    const double e = C::kRadiusY * std::sin(theta);
    const double y0 = C::kCentreY + e - h / 2;
    const double s = 0.5 - std::floor(145 - y0) * 0.0015;
    return {x, C::kCentreY + e - h * s / 2, s};
}

std::string swipeMark(double xStart, double x) {
    const double d = xStart - x;
    if (d < -CharaCarousel::kSwipeMin) return "left";
    if (d > CharaCarousel::kSwipeMin) return "right";
    return "";
}

void CharaCarousel::build(const std::vector<std::pair<int, int>>& figures, SwipeArea swipe) {
    const DrawEnv env = view_.game.drawEnv();
    chara_.clear();
    for (const auto& [no, slot] : figures) {
        Figure f;
        f.group = layers_.party->newGroup();
        f.group->name = "figure_" + std::to_string(chara_.size() + 1);
        f.art = setImage(env, *f.group, "image/document/chara_b/" + std::to_string(no) + ".png");
        f.no = no;
        f.partyIndex = slot;
        f.height = f.art->height();
        chara_.push_back(std::move(f));
    }
    once_ = chara_.empty() ? 360 : std::floor(360.0 / static_cast<double>(chara_.size()));
    degBase_ = target_ = 0;
    frontNoIndex_ = 1;
    frontNo_ = chara_.empty() ? 0 : chara_.front().no;
    plated_ = false;
    name_.clear();
    swipe_.clear();
    swipeMove_ = false;
    if (chara_.empty()) return;
    rotateFunc();
    easeCarousel();
    if (chara_.size() > 1) {
        makeArrows();
        makeSwipeArea(swipe);
    }
}

const CharaCarousel::Figure* CharaCarousel::front() const {
    const auto i = static_cast<std::size_t>(frontNoIndex_ - 1);
    return i < chara_.size() ? &chara_[i] : nullptr;
}

bool CharaCarousel::stillThere() const {
    return layers_.party && layers_.party->exists();
}

void CharaCarousel::rotateFunc() {
    if (!stillThere()) return;
    std::vector<std::pair<double, platform::Group*>> depth;
    for (std::size_t i = 0; i < chara_.size(); ++i) {
        auto& g = *chara_[i].group;
        const CarouselPlace p =
            carouselPlace(static_cast<int>(i + 1), once_, degBase_, chara_[i].height);
        g.x = p.x;
        g.y = p.y;
        g.xScale = g.yScale = p.scale;
        depth.emplace_back(p.y, &g);
    }
    // The nearest figure (lowest on the screen) is drawn over the others.
    std::stable_sort(depth.begin(), depth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [y, g] : depth) g->toFront();
    const Figure* f = front();
    if (!f) return;
    platform::Random& rng = view_.game.platform.random();
    const std::string frontName = getCharaData(rng, frontNo_).name;
    if (!plated_ || frontName != name_) {
        name_ = frontName;
        renewPlate();
    }
}

void CharaCarousel::renewPlate() {
    for (auto& obj : plate_) del(obj);
    plate_.clear();
    plated_ = true;
    const Figure* f = front();
    if (!f || !layers_.name || !layers_.name->exists()) return;
    const DrawEnv env = view_.game.drawEnv();
    platform::Group& group = *layers_.name;
    // The plate stands where the front figure's foot rests once the carousel stands still.
    const double footY = kCentreY + kRadiusY;
    auto base = setImage(env, group, "image/shop/name_base.png");
    base->xScale = base->yScale = 0.5;
    base->x = kCentreX;
    base->y = footY;
    base->name = "namePlate";
    plate_.push_back(base);
    auto text = drawText(env, name_, 0, 0, 12, kNameColour, TextStyle::Plain);
    text->x = kCentreX;
    text->y = footY;
    text->name = "plateName";
    if (text->width() > kNameMaxWidth) text->xScale = kNameMaxWidth / text->width();
    group.insert(text);
    plate_.push_back(text);
    auto tapArea = group.newRect(kCentreX, footY - kTapHeight / 2, kTapWidth, kTapHeight);
    tapArea->setFillColor(0, 0, 0);
    tapArea->alpha = 0.1;
    tapArea->name = "frontTapArea";
    tapArea->addTapListener([this](const platform::TapEvent&) {
        if (const Figure* now = front(); now && onFrontTap) onFrontTap(*now);
        return true;
    });
    plate_.push_back(tapArea);
    if (onPlate) onPlate(group, *f);
}

void CharaCarousel::easeCarousel() {
    if (chara_.size() <= 1) return;
    view_.visit().performWithDelay(kEaseMs, [this](const platform::TimerEvent&) {
        if (!stillThere()) return;
        degBase_ += (target_ - degBase_) * kEaseShare;
        if (std::abs(target_ - degBase_) > 1) {
            rotateFunc();
            easeCarousel();
            return;
        }
        degBase_ = target_;
        rotateFunc();
        swipe_.clear();
        swipeMove_ = false;
    });
}

void CharaCarousel::turnToNext() {
    if (chara_.empty()) return;
    target_ -= once_;
    frontNoIndex_ = frontNoIndex_ >= static_cast<int>(chara_.size()) ? 1 : frontNoIndex_ + 1;
    frontNo_ = chara_[static_cast<std::size_t>(frontNoIndex_ - 1)].no;
    easeCarousel();
}

void CharaCarousel::turnToPrevious() {
    if (chara_.empty()) return;
    target_ += once_;
    frontNoIndex_ = frontNoIndex_ <= 1 ? static_cast<int>(chara_.size()) : frontNoIndex_ - 1;
    frontNo_ = chara_[static_cast<std::size_t>(frontNoIndex_ - 1)].no;
    easeCarousel();
}

void CharaCarousel::makeArrows() {
    const DrawEnv env = view_.game.drawEnv();
    for (const bool right : {false, true}) {
        auto arrow = setImage(env, *layers_.front, "image/home/arrow_s.png");
        arrow->xScale = right ? -0.5 : 0.5;
        arrow->yScale = 0.5;
        arrow->x = right ? platform::kStageWidth - kArrowInset : kArrowInset;
        arrow->y = kCentreY;
        arrow->name = right ? "arrowRight" : "arrowLeft";
        // Every tap counts, also while the carousel still turns.
        arrow->addTapListener([this, right](const platform::TapEvent&) {
            if (right) {
                turnToPrevious();
            } else {
                turnToNext();
            }
            return true;
        });
    }
}

void CharaCarousel::makeSwipeArea(SwipeArea area) {
    auto rect = std::make_shared<platform::Rect>(&view_.game.platform.stage(),
                                                 platform::kStageWidth, area.height);
    rect->x = platform::kStageWidth / 2;
    rect->y = area.top + area.height / 2;
    rect->isVisible = false;
    rect->isHitTestable = true;
    rect->name = "swipeRect";
    // Behind the background, so whatever stands on it takes its touches first.
    layers_.back->insertAt(1, rect);
    rect->addTouchListener([this](const platform::TouchEvent& e) {
        switch (e.phase) {
            case platform::TouchPhase::Began:
                swipeStart_ = e.x;
                break;
            case platform::TouchPhase::Moved:
                if (auto mark = swipeMark(swipeStart_, e.x); !mark.empty()) swipe_ = mark;
                break;
            case platform::TouchPhase::Ended:
                if (!swipe_.empty() && !swipeMove_) {
                    swipeMove_ = true;
                    if (swipe_ == "left") {
                        turnToNext();
                    } else {
                        turnToPrevious();
                    }
                }
                break;
            case platform::TouchPhase::Cancelled:
                break;
        }
        return true;
    });
}

}  // namespace game
