#pragma once

// The character carousel: figures on an ellipse that the arrows and a swipe turn one step at a
// time, easing to their places, with a name plate and a tap area over the front figure.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace game {

class View;

// Where figure i (from 1) stands: its centre and its scale on both axes.
struct CarouselPlace {
    double x = 0, y = 0, scale = 1;
};
// `once` degrees between neighbours, the carousel turned by `degBase`, a figure of unscaled
// height `h`: the front (figure 1 at degBase 0) is the bottom of the ellipse, and the figure's
// foot rests on the ellipse.
CarouselPlace carouselPlace(int i, double once, double degBase, double h);

// A swipe's mark from its start and present x: "left" for more than 50 points to the right,
// "right" for more than 50 to the left, else empty.
std::string swipeMark(double xStart, double x);

class CharaCarousel {
  public:
    static constexpr double kCentreX = 160, kCentreY = 300;
    static constexpr double kRadiusX = 120, kRadiusY = 60;
    static constexpr double kSwipeMin = 50;
    static constexpr double kEaseMs = 10;
    static constexpr double kTapWidth = 150, kTapHeight = 200;

    struct Figure {
        std::shared_ptr<platform::Group> group;
        std::shared_ptr<platform::Image> art;
        int no = 0;
        int partyIndex = 0;  // the party slot it shows; 0 when it shows none
        double height = 0;   // the art's unscaled height, which the layout reads
    };
    struct Layers {
        std::shared_ptr<platform::Group> back;   // the swipe area goes below everything in it
        std::shared_ptr<platform::Group> party;  // figures
        std::shared_ptr<platform::Group> name;   // plate and tap area
        std::shared_ptr<platform::Group> front;  // arrows
    };
    // The swipe area, as a rectangle from its top.
    struct SwipeArea {
        double top = 0, height = 0;
    };

    CharaCarousel(View& view, Layers layers) : view_(view), layers_(std::move(layers)) {}

    // Builds one figure per entry (character number, party slot), in order, figure 1 at the
    // front; with more than one, the arrows and the swipe area too.
    void build(const std::vector<std::pair<int, int>>& figures, SwipeArea swipe);

    // Lays the figures out for degBase and renews the plate when the front character changed.
    void rotateFunc();
    // One easing step after 10 ms, repeating itself until target is reached.
    void easeCarousel();
    // The figure left of the front comes to the front (the left arrow).
    void turnToNext();
    // The figure right of the front comes to the front (the right arrow).
    void turnToPrevious();

    // A tap on the tap area over the front figure.
    std::function<void(const Figure&)> onFrontTap;
    // Called when the plate is renewed, to add what the screen shows below it.
    std::function<void(platform::Group& nameGroup, const Figure&)> onPlate;

    const Figure* front() const;
    const std::vector<Figure>& chara() const { return chara_; }
    double once() const { return once_; }
    double degBase() const { return degBase_; }
    double target() const { return target_; }
    int frontNoIndex() const { return frontNoIndex_; }
    int frontNo() const { return frontNo_; }
    const std::string& name() const { return name_; }
    const std::string& swipe() const { return swipe_; }
    bool swipeMove() const { return swipeMove_; }

  private:
    void renewPlate();
    void makeSwipeArea(SwipeArea area);
    void makeArrows();
    bool stillThere() const;

    View& view_;
    Layers layers_;
    std::vector<Figure> chara_;
    double once_ = 360, degBase_ = 0, target_ = 0;
    int frontNoIndex_ = 1, frontNo_ = 0;
    bool plated_ = false;
    std::string name_;
    std::vector<platform::ObjectPtr> plate_;
    std::string swipe_;
    bool swipeMove_ = false;
    double swipeStart_ = 0;
};

}  // namespace game
