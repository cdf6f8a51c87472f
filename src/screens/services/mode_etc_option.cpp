/*
 * Shows the sound options for one visit: init draws the frame and title, then sets the panel made
 * by makeOption into the buttons group at kPanelY.
 */
#include "screens/services/mode_etc_option.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "rules/main_hud.h"
#include "screens/services/etc_frame.h"

namespace game {

void ModeEtcOption::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "etc_option";
    now_->buttonGroup = now_->group->newGroup();
    now_->buttonGroup->name = "buttons";
    makeMenu(*this, "set");
    gm.nowLoadingGroup().stopFunc();
    drawEtcFrame(*this, *now_->group, "image/home/title_etc_option.png");
    now_->options = makeOption(game, now_->buttonGroup, kPanelY);
}

void ModeEtcOption::final() {
    // The options go before the groups, because their panel was built in buttonGroup, a child of
    // group.
    now_->options.reset();
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
