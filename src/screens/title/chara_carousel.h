#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"

namespace game {

class View;

// Character figures standing on an ellipse, the front one nearest and
// largest with its name plate at its foot. Arrows and swipes turn it one
// figure at a time and the figures ease to their new places. The opening's
// starter choice stands on it; the home's party can stand on it too.
//
// Its easing steps are visit-scoped (they go with the screen) and hold it
// weakly, so the screen may drop it at any time.
class CharaCarousel : public std::enable_shared_from_this<CharaCarousel> {
  public:
    static constexpr double kCenterX = 160, kCenterY = 300;
    static constexpr double kRadiusX = 120, kRadiusY = 60;
    static constexpr double kSwipeMin = 50;  // a drag must be longer to count
    static constexpr double kStepMs = 10;
    static constexpr double kTapAreaWidth = 150, kTapAreaHeight = 200;
    static constexpr double kNameWidthMax = 120;

    struct Figure {
        std::shared_ptr<platform::Group> group;
        std::int64_t no = 0;
        int partyIndex = 0;  // the party slot it shows (0 for none)
    };
    enum class Swipe { None, Left, Right };

    // Called each time the plate is renewed, with the front figure, the tap
    // area laid over it and the lowest y of the plate.
    using PlateExtra =
        std::function<void(platform::Group& nameGroup, const Figure& front,
                           const std::shared_ptr<platform::Rect>& tapArea, double plateBottom)>;

    // Figures go into `charaGroup`, the plate into `nameGroup`.
    CharaCarousel(View& view, std::shared_ptr<platform::Group> charaGroup,
                  std::shared_ptr<platform::Group> nameGroup, PlateExtra extra = nullptr);

    // One figure holding the character's art at scale 1, in list order.
    Figure& addFigure(std::int64_t no, int partyIndex = 0);
    // Sets the carousel at rest with figure 1 in front, lays it out and
    // starts the easing once.
    void start();

    // The arrows, left and right of the carousel, into the group.
    void makeArrows(platform::Group& group, double y, double leftX, double rightX);
    // The touch rectangle for swipes, put behind everything in the group.
    void makeSwipeArea(platform::Group& group, double x, double y, double width, double height);

    // Lays the figures out for degBase and renews the plate when the front
    // character changed.
    void rotateFunc();
    // One easing step after kStepMs, repeating itself until target is reached.
    void easeCarousel();
    // The figure left of the front comes to the front.
    void turnToNext();
    // The figure right of the front comes to the front.
    void turnToPrevious();

    const Figure* front() const;

    std::vector<Figure> chara;
    int once = 0;
    double degBase = 0;
    double target = 0;
    int frontNoIndex = 1;
    std::int64_t frontNo = 0;
    // The name on the plate (empty before the first plate).
    std::string name;
    bool plated = false;
    Swipe swipe = Swipe::None;
    bool swipeMove = false;
    platform::TimerHandle autoScroll;
    std::shared_ptr<platform::Rect> swipeRect;

  private:
    void easeStep();
    void renewPlate();
    void frontChanged();

    View& view_;
    std::shared_ptr<platform::Group> charaGroup_, nameGroup_;
    PlateExtra extra_;
    double swipeStartX_ = 0;
};

}  // namespace game
