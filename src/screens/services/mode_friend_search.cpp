#include "screens/services/mode_friend_search.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/push_button.h"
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
    auto own = drawText(env, "あなたのユーザーID:" + std::to_string(game.state.AID), 0, 0, 16,
                        platform::Color{255, 255, 255, 255}, TextStyle::Shadow);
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
    platform::TextFieldOptions o;
    o.x = platform::kStageWidth / 2;
    o.y = kFieldY;
    o.width = 170;
    o.height = 32;
    o.fontSize = 16;
    o.textColor = platform::Color{80, 0, 0, 255};
    o.keyboard = platform::KeyboardType::Number;
    o.text = prefill;
    field_ = game.platform.textFields().create(
        o, visit().guard([this](const platform::TextInputEvent& e) {
            if (e.field != field_) return;
            setTyped(e.text);
            if (e.phase == platform::TextInputPhase::Submitted) {
                game.platform.textFields().releaseFocus();
            }
        }));
    const DrawEnv env = game.drawEnv();
    okbutton_ = setImage(env, *textGroup_, "image/ui/ok.png");
    okbutton_->name = "okbutton";
    okbutton_->x = platform::kStageWidth / 2;
    okbutton_->y = kOkY;
    okbutton_->xScale = okbutton_->yScale = 0.5;
    Push(game, okbutton_, [this](const platform::TapEvent&) { confirm(); });
    auto prompt = drawText(env, "ユーザーIDを入力してください", 0, 0, 14,
                           platform::Color{200, 0, 0, 255}, TextStyle::Plain);
    prompt->name = "prompt";
    textGroup_->insert(prompt);
    prompt->x = platform::kStageWidth / 2;
    prompt->y = kOkY + 40;
    setTyped(prefill);
}

void ModeFriendSearch::setTyped(const std::string& text) {
    typed_ = text;
    if (okbutton_) {
        const double c = typed_.empty() ? 150 : 255;
        okbutton_->setFillColor(c, c, c);
    }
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
    textGroup_->y = kOutOfView;
    game.platform.textFields().move(field_, platform::kStageWidth / 2, kFieldY + kOutOfView);
    friendSend(*this, target, textGroup_, [this] {
        gm.setView(views::mode_friend_search, std::nullopt, std::string("downup"));
    });
}

void ModeFriendSearch::final() {
    if (field_) game.platform.textFields().remove(field_);
    field_ = {};
    okbutton_.reset();
    textGroup_.reset();
    if (root_) allDelete(*root_);
    root_ = del(root_);
}

}  // namespace game
