// The receiving side of an account transfer: the takeover button, its
// warning, the form and the rebinding save with the password as its proof.
#include <algorithm>
#include <cctype>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "core/web_page.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "platform/random.h"
#include "screens/title/mode_title.h"

namespace game {

namespace {

// The limit of 18 keeps any accepted number within a signed 64-bit integer, whose largest value
// has 19 digits. An empty text fails, which all_of alone would let through.
bool digitsOnly(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

// Keeps the button in now_, because showTakeoverForm has to find it again to hide it.
void ModeTitle::setDataTakeover(const std::shared_ptr<platform::Group>& group) {
    const DrawEnv env = game.drawEnv();
    now_->takeoverButton = makeFreeButton(env, game.text("title.takeover"),
                                          platform::Color{0, 50, 100, 255}, TextStyle::FullWhite);
    now_->takeoverButton->name = "title_takeover_button";
    now_->takeoverButton->x = 30;
    now_->takeoverButton->y = 460;
    group->insert(now_->takeoverButton);
    Push(game, now_->takeoverButton, [this](const platform::TapEvent&) { askTakeover(); });
}

// Moves the form out of the way while the warning is shown. On yes, showTakeoverForm moves it back
// itself after emptying the groups; the last callback given to makeMessage does the same for the
// warning.
void ModeTitle::askTakeover() {
    moveFormOff(true);
    MessageContent c;
    c.souce = {game.text("title.takeoverWarning")};
    MessageImage yes;
    yes.name = "image/ui/button_yes.png";
    yes.props = {{"x", 220}, {"y", 320}};
    yes.tapFunc = [this] { showTakeoverForm(); };
    MessageImage no;
    no.name = "image/ui/button_no.png";
    no.props = {{"x", 100}, {"y", 320}};
    no.tapFunc = [] {};
    c.souceImage = {{yes, no}};
    makeMessage(*this, std::move(c), std::nullopt, [this] { moveFormOff(false); });
}

// Clears whatever the title shows in front, then lays the takeover form from back to front: the
// dimmed background, the window, the labels and fields, OK and the close button. The clearing
// comes first so that fields of an earlier form do not remain beneath the new ones.
void ModeTitle::showTakeoverForm() {
    closeWebPage();
    removeFields();
    allDelete(*now_->front);
    allDelete(*now_->takeover);
    moveFormOff(false);
    // The button may never have been made, or may have been deleted with its group, so both are
    // tested.
    if (now_->takeoverButton && now_->takeoverButton->exists())
        now_->takeoverButton->isVisible = false;
    const DrawEnv env = game.drawEnv();
    // 100 larger than the stage each way, so the dimming reaches 50 past every edge.
    auto dim = now_->front->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                    platform::kStageWidth + 100, platform::kStageHeight + 100);
    dim->setFillColor(0, 0, 0, 200);
    swallowTouches(*dim);
    auto window = setImage(env, *now_->front, "image/ui/window_l.png");
    window->xScale = window->yScale = 0.5;
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    auto label = [&](const std::string& text, double y, platform::Color colour) {
        auto t = drawText(env, text, 0, 0, 13, colour, TextStyle::Plain);
        t->x = platform::kStageWidth / 2;
        t->y = y;
        now_->front->insert(t);
    };
    label(game.text("title.idLabel"), 150, platform::Color{60, 40, 20, 255});
    // Emptied before the fields are tied to them, so a new form starts blank. The fields get the
    // addresses of these two strings, which is how submitTakeover can read the typed text from
    // now_ later.
    now_->inId.clear();
    now_->inPass.clear();
    addField(platform::kStageWidth / 2, 180, platform::KeyboardType::Url, &now_->inId);
    label(game.text("title.passLabel"), 220, platform::Color{60, 40, 20, 255});
    addField(platform::kStageWidth / 2, 250, platform::KeyboardType::Url, &now_->inPass);
    label(game.text("title.takeoverNote"), 290, platform::Color{220, 0, 0, 255});
    addOkButton(330, [this] { submitTakeover(); });
    tintOk();
    auto close = setImage(env, *now_->front, "image/ui/batsu.png");
    close->name = "takeover_close";
    close->xScale = close->yScale = 0.5;
    close->x = 270;
    close->y = 110;
    // Closing does not restore what was there before the form, as that was deleted; the title is
    // entered anew instead.
    Push(game, close, [this](const platform::TapEvent&) {
        removeFields();
        allDelete(*now_->front);
        reenter();
    });
}

// Checks the input in steps before anything is sent. An empty field is ignored without a message,
// an ID such as "12a" gives an alert and leaves the form open, and a password that is not all
// digits is refused with the same text as a refusal by the server.
void ModeTitle::submitTakeover() {
    // Copies, so that the debug values can replace them without changing what the fields hold.
    std::string id = now_->inId, pass = now_->inPass;
    if (debugFills()) {
        id = game.setting.testInID;
        pass = game.setting.testInPASS;
    }
    if (id.empty() || pass.empty()) return;
    game.platform.textFields().releaseFocus();
    if (!digitsOnly(id)) {
        // A typing slip, not a network failure: the form stays.
        alertThen(getTextData(17), game.text("title.idNotNumber"), getTextData(25), nullptr);
        return;
    }
    // From here on the form is out of use, and each ending shown here that stops the overlay also
    // calls reenter.
    gm.nowLoadingGroup().playFunc();
    moveFormOff(true);
    if (!digitsOnly(pass)) {
        // Passwords are digits; anything else could not be one, and is not sent.
        alertThen(getTextData(17), game.text("title.takeoverRefused"), getTextData(25), [this] {
            gm.nowLoadingGroup().stopFunc();
            reenter();
        });
        return;
    }
    // The new identity goes into the request and travels on to onTakeoverReply, but it is not
    // stored on the device yet. Until the server accepts it, the device keeps its present uuid, so
    // a refused takeover changes nothing locally.
    const std::string fresh = platform::secure_random::uuidV4();
    // The proof goes last, so the server finds it from the end.
    const std::string text =
        buildSaveRequest("ids", {{"id", id}}, {{"oudid", fresh}, {"pass", ""}}, false) + "&proof@" +
        pass;
    game.remote.getDBdata(
        game.remote.getServerURL("ids", ""), text,
        visit().guard([this, fresh](const HttpResult& r) { onTakeoverReply(r, fresh); }));
}

// Sorts the reply into four endings: a failed request goes to failed, UPDATE stores the new
// identity, LOCKED has its own message, and any other text is treated as a refusal. All but the
// first end in reenter once the alert is closed.
void ModeTitle::onTakeoverReply(const HttpResult& r, const std::string& newUuid) {
    if (r.isError) return failed();
    // Trimmed, since the comparisons below are exact and a trailing line break would turn an
    // UPDATE into a refusal.
    const std::string reply(trimmed(r.response));
    if (reply == "UPDATE") {
        // The server has already bound the account to newUuid at this point, so a failed write
        // gets a message of its own and is not reported as a refusal.
        if (!game.files.dataSaveSys("uuid", newUuid, platform::Durability::Synced)) {
            platform::logError("takeover: the new device identity could not be saved");
            return alertThen(getTextData(17), game.text("title.uuidNotSaved"), getTextData(25),
                             [this] {
                                 gm.nowLoadingGroup().stopFunc();
                                 reenter();
                             });
        }
        return alertThen(getTextData(17), game.text("title.takeoverDone"), getTextData(25), [this] {
            gm.nowLoadingGroup().stopFunc();
            reenter();
        });
    }
    const std::string message =
        reply == "LOCKED" ? game.text("title.takeoverLocked") : game.text("title.takeoverRefused");
    alertThen(getTextData(17), message, getTextData(25), [this] {
        gm.nowLoadingGroup().stopFunc();
        reenter();
    });
}

}  // namespace game
