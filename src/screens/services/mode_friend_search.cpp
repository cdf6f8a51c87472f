#include "screens/services/mode_friend_search.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "rules/friends.h"
#include "screens/services/friend_lists.h"

namespace game {

void ModeFriendSearch::init(const Post&) {
    typed_.clear();
    gm.nowLoadingGroup().stopFunc();
    root_ = gm.camera()->newGroup();
    root_->name = "friend_search";
    const DrawEnv env = game.drawEnv();
    auto window = setImage(env, *root_, "image/ui/window_m.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    drawFriendHeader(*this, *root_, "image/home/title_friend_search.png");
    auto own = drawText(env, game.text("inheriting.aid", {std::to_string(game.state.AID)}), 0, 0,
                        16, platform::Color{255, 255, 255, 255}, TextStyle::Shadow);
    own->name = "ownId";
    root_->insert(own);
    own->x = platform::kStageWidth / 2;
    own->y = kOwnY;
    textGroup_ = root_->newGroup();
    textGroup_->name = "textGroup";
    addFriend();
}

void ModeFriendSearch::addFriend(const std::string& prefill) {
    gm.nowLoadingGroup().stopFunc();
    form_ = makeTextForm(
        *this, *textGroup_, {kFieldY, kOkY, 170, platform::KeyboardType::Number, prefill},
        [this](const std::string& text) { setTyped(text); }, [this] { confirm(); });
    const DrawEnv env = game.drawEnv();
    auto prompt = drawText(env, game.text("friend.prompt"), 0, 0, 14,
                           platform::Color{200, 0, 0, 255}, TextStyle::Plain);
    prompt->name = "prompt";
    textGroup_->insert(prompt);
    prompt->x = platform::kStageWidth / 2;
    prompt->y = kOkY + 40;
    setTyped(prefill);
}

void ModeFriendSearch::setTyped(const std::string& text) {
    typed_ = text;
    tintTextForm(form_, !typed_.empty());
}

void ModeFriendSearch::confirm() {
    std::string target = typed_;
    // A developer's convenience only: the simulator with debug on searches its test number.
    if (target.empty() && game.isSimulator() && game.setting.debug) {
        target = game.setting.testSearch;
    }
    if (target.empty()) return;
    game.platform.textFields().releaseFocus();
    if (utf8len(target) > kMaxChars) {
        MessageContent content;
        content.souce = {kTooLong};
        makeMessage(*this, std::move(content));
        return;
    }
    // The form, its field included, out of sight while the request runs.
    shiftTextForm(*this, form_, *textGroup_, kOutOfView);
    friendSend(*this, target, textGroup_, [this] {
        gm.setView(views::mode_friend_search, std::nullopt, std::string("downup"));
    });
}

void ModeFriendSearch::final() {
    removeTextForm(*this, form_);
    textGroup_.reset();
    if (root_) allDelete(*root_);
    root_ = del(root_);
}

}  // namespace game
