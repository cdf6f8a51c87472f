#include "screens/title/mode_logo.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/view_names.h"

namespace game {

namespace {

constexpr const char* kNext = views::mode_title_message;

}  // namespace

void ModeLogo::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "logo";
    // The portrait logo fills a portrait stage; the landscape one a wide stage.
    const bool portrait = platform::kStageWidth < platform::kStageHeight;
    const double w = portrait ? 320 : 480;
    const double h = portrait ? 480 : 320;
    auto logo = setImage(
        game.drawEnv(), *now_->group,
        portrait ? "extension/logo/logo_vertical.png" : "extension/logo/logo_parallel.png");
    logo->x = portrait ? 160 : 240;
    logo->y = portrait ? 240 : 160;
    if (logo->width() > 0 && logo->height() > 0) {
        logo->xScale = w / logo->width();
        logo->yScale = h / logo->height();
    }
}

void ModeLogo::play(const platform::FrameEvent&) {
    // Asked every frame once the wait is over, until the manager accepts.
    if (now_->wait < 0) gm.setView(kNext);
    --now_->wait;
}

void ModeLogo::touch(const platform::TouchEvent& e) {
    if (e.phase == platform::TouchPhase::Ended) gm.setView(kNext);
}

void ModeLogo::final() {
    if (!now_) return;
    del(now_->group);
    now_.reset();
}

}  // namespace game
