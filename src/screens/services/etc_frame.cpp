/*
 * Draws the shared frame in layers: the bar, the plate and the title go in first and the back
 * button last. The header and the button can also be drawn separately, and the returned pointers
 * let a screen adjust the parts.
 */
#include "screens/services/etc_frame.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "core/view_names.h"

namespace game {

void backToEtc(View& view) {
    view.gm.setView(views::mode_etc, std::nullopt, std::string("downup"));
}

EtcFrame drawEtcHeader(View& view, platform::Group& group, std::string_view titleImage) {
    const DrawEnv env = view.game.drawEnv();
    EtcFrame f;
    f.bar = setImage(env, group, "image/home/top_window.png");
    f.bar->name = "top_window";
    f.bar->x = platform::kStageWidth / 2;
    f.bar->y = kEtcFrameY;
    // Only the width is fitted to the stage; the height stays at half scale. A bar without width
    // falls back to 0.5 instead of dividing by zero.
    f.bar->xScale = f.bar->width() > 0 ? platform::kStageWidth / f.bar->width() : 0.5;
    f.bar->yScale = 0.5;
    swallowTouches(*f.bar);

    f.plate = setImage(env, group, "image/home/title.png");
    f.plate->name = "title_plate";
    f.plate->x = platform::kStageWidth / 2;
    f.plate->y = kEtcFrameY;
    f.plate->xScale = f.plate->yScale = 0.5;

    // Without a path `title` stays null, so callers must check it before use.
    if (!titleImage.empty()) {
        f.title = setImage(env, group, titleImage);
        f.title->name = "title";
        f.title->x = platform::kStageWidth / 2;
        f.title->y = kEtcFrameY;
        f.title->xScale = f.title->yScale = 0.5;
    }

    return f;
}

std::shared_ptr<platform::Image> drawEtcBack(View& view, platform::Group& group,
                                             std::function<void()> onBack) {
    auto back = setImage(view.game.drawEnv(), group, "image/ui/button_back.png");
    back->name = "button_back";
    back->x = kEtcBackX;
    back->y = kEtcFrameY;
    back->xScale = back->yScale = 0.5;
    View* v = &view;
    Push(view.game, back, [v, onBack = std::move(onBack)](const platform::TapEvent&) {
        // Calling an empty std::function would throw, so the default way back is chosen here.
        if (onBack) {
            onBack();
        } else {
            backToEtc(*v);
        }
    });
    return back;
}

EtcFrame drawEtcFrame(View& view, platform::Group& group, std::string_view titleImage,
                      std::function<void()> onBack) {
    // The button lies on the bar, which swallows touches, so the bar has to be in the group first.
    EtcFrame f = drawEtcHeader(view, group, titleImage);
    f.back = drawEtcBack(view, group, std::move(onBack));
    return f;
}

}  // namespace game
