/*
 * Shows the player's own number and a numeric form that sends a friend application to a typed
 * number. Each edit runs setTyped(), which keeps the text in now_ and tints the form by whether it
 * is empty; the OK button runs confirm(). That checks the text, moves the form out of sight and
 * hands the number to friendSend(), whose callback opens this same view again. init() must run
 * before the other steps, since it makes the visit they work on.
 */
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
    beginVisit(now_);
    gm.nowLoadingGroup().stopFunc();
    now_->root = gm.camera()->newGroup();
    now_->root->name = "friend_search";
    const DrawEnv env = game.drawEnv();
    auto window = setImage(env, *now_->root, "image/ui/window_m.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    drawFriendHeader(*this, *now_->root, "image/home/title_friend_search.png");
    auto own = drawText(env, game.text("inheriting.aid", {std::to_string(game.state.AID)}), 0, 0,
                        16, platform::Color{255, 255, 255, 255}, TextStyle::Shadow);
    own->name = "ownId";
    now_->root->insert(own);
    own->x = platform::kStageWidth / 2;
    own->y = kOwnY;
    now_->textGroup = now_->root->newGroup();
    now_->textGroup->name = "textGroup";
    addFriend();
}

void ModeFriendSearch::addFriend(const std::string& prefill) {
    gm.nowLoadingGroup().stopFunc();
    now_->form = makeTextForm(
        *this, *now_->textGroup, {kFieldY, kOkY, 170, platform::KeyboardType::Number, prefill},
        [this](const std::string& text) { setTyped(text); }, [this] { confirm(); });
    const DrawEnv env = game.drawEnv();
    auto prompt = drawText(env, game.text("friend.prompt"), 0, 0, 14,
                           platform::Color{200, 0, 0, 255}, TextStyle::Plain);
    prompt->name = "prompt";
    now_->textGroup->insert(prompt);
    prompt->x = platform::kStageWidth / 2;
    prompt->y = kOkY + 40;
    // Brings typed and the tint in line with the form from the start, so an empty prefill begins
    // as not confirmable.
    setTyped(prefill);
}

void ModeFriendSearch::setTyped(const std::string& text) {
    now_->typed = text;
    tintTextForm(now_->form, !now_->typed.empty());
}

void ModeFriendSearch::confirm() {
    std::string target = now_->typed;
    // A developer's convenience only: the simulator with debug on searches its test number.
    if (target.empty() && game.isSimulator() && game.setting.debug) {
        target = game.setting.testSearch;
    }
    // Returns before the focus is released, so a tap on OK with nothing typed leaves the field as
    // it was.
    if (target.empty()) return;
    game.platform.textFields().releaseFocus();
    // The limit counts characters, not bytes: 10 pass and 11 are refused. The form has not been
    // shifted yet, so the typed text stays there to be corrected.
    if (utf8len(target) > kMaxChars) {
        MessageContent content;
        content.souce = {game.text("friend.searchTooLong")};
        makeMessage(*this, std::move(content));
        return;
    }
    // The form, its field included, out of sight while the request runs.
    shiftTextForm(*this, now_->form, *now_->textGroup, kOutOfView);
    friendSend(*this, target, now_->textGroup, [this] {
        gm.setView(views::mode_friend_search, std::nullopt, std::string("downup"));
    });
}

void ModeFriendSearch::final() {
    if (!now_) return;
    // The form goes first, while now_ still holds its field handle and the group it was built in.
    removeTextForm(*this, now_->form);
    if (now_->root) allDelete(*now_->root);
    del(now_->root);
    now_.reset();
}

}  // namespace game
