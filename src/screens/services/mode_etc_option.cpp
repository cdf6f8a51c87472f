#include "screens/services/mode_etc_option.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "rules/main_hud.h"
#include "screens/services/etc_frame.h"

namespace game {

void ModeEtcOption::init(const Post&) {
    group_ = gm.camera()->newGroup();
    group_->name = "etc_option";
    buttonGroup_ = group_->newGroup();
    buttonGroup_->name = "buttons";
    makeMenu(*this, "set");
    gm.nowLoadingGroup().stopFunc();
    drawEtcFrame(*this, *group_, "image/home/title_etc_option.png");
    options_ = makeOption(game, buttonGroup_, kPanelY);
}

void ModeEtcOption::final() {
    options_.reset();
    if (group_) allDelete(*group_);
    buttonGroup_.reset();
    group_ = del(group_);
}

}  // namespace game
