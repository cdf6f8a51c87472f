#pragma once

// The frame the other menu's screens share: the top bar, the title plate with the screen's own
// title image, and the back button.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace game {

class View;

inline constexpr double kEtcFrameY = 70;
inline constexpr double kEtcBackX = 35;

struct EtcFrame {
    std::shared_ptr<platform::Image> bar;
    std::shared_ptr<platform::Image> plate;
    std::shared_ptr<platform::Image> title;
    std::shared_ptr<platform::Image> back;
};

// The bar, the plate and the title image (none for an empty path), into the group; the back
// button stays unset.
EtcFrame drawEtcHeader(View& view, platform::Group& group, std::string_view titleImage);
// The back button, into the group: a Push button calling onBack, or returning to the other menu.
std::shared_ptr<platform::Image> drawEtcBack(View& view, platform::Group& group,
                                             std::function<void()> onBack = {});

// Draws the frame into the group. The bar takes every touch and tap; the back button calls
// onBack, or, when none is given, returns to the other menu with the "downup" slide.
EtcFrame drawEtcFrame(View& view, platform::Group& group, std::string_view titleImage,
                      std::function<void()> onBack = {});

// The way back to the other menu: no post, the "downup" slide.
void backToEtc(View& view);

}  // namespace game
