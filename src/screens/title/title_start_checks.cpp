// The ready title: its tap area and buttons, the start checks and the
// re-download.
#include "core/draw_kit.h"
#include "core/file_download.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/widgets.h"
#include "platform/json.h"
#include "platform/log.h"
#include "screens/title/mode_title.h"

namespace game {

namespace {

// Builds a question with a yes and a no button at fixed places. Both handlers are moved into the
// message, so whatever they capture has to stay valid until a button is tapped.
MessageContent yesNo(const std::string& text, std::function<void()> yes,
                     std::function<void()> no = nullptr) {
    MessageContent c;
    c.souce = {text};
    MessageImage y;
    y.name = "image/ui/button_yes.png";
    y.props = {{"x", 220}, {"y", 320}};
    y.tapFunc = std::move(yes);
    MessageImage n;
    n.name = "image/ui/button_no.png";
    n.props = {{"x", 100}, {"y", 320}};
    // A missing handler becomes a lambda that does nothing, because calling an empty std::function
    // throws.
    n.tapFunc = no ? std::move(no) : [] {};
    c.souceImage = {{y, n}};
    return c;
}

// Runs one second of the label's fading and, on completion, calls itself with the direction
// turned: down to 0.95 by 0.9 and transparent, then back to full size and opaque. The tween's
// callback holds a weak pointer, so it does not keep the label alive by itself.
void pulse(platform::Tweens& tweens, const std::weak_ptr<platform::Group>& weak, bool out) {
    auto obj = weak.lock();
    // This ends the cycle: with the label gone, no further tween is started.
    if (!obj || !obj->exists()) return;
    platform::TweenParams tp;
    tp.props = out ? std::map<std::string, double>{{"xScale", 0.95}, {"yScale", 0.9}, {"alpha", 0}}
                   : std::map<std::string, double>{{"xScale", 1}, {"yScale", 1}, {"alpha", 1}};
    tp.time = 1000;
    tp.onComplete = [&tweens, weak, out] { pulse(tweens, weak, !out); };
    // Kept on the label itself: it ends when the label goes.
    tweens.to(obj, std::move(tp));
}

}  // namespace

// Lays the tap area and its label into the buttons group, while the re-download and takeover
// buttons go into the back group. The tap area is what leads on to startChecks.
void ModeTitle::layReady() {
    now_->ready = true;
    const DrawEnv env = game.drawEnv();
    auto area =
        now_->buttons->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2, 320, 400);
    area->name = "title_tap";
    // Alpha 1 of 255 is practically invisible, and isHitTestable is set so that the area takes
    // taps all the same.
    area->setFillColor(0, 0, 0, 1);
    area->isHitTestable = true;
    area->addTapListener([this](const platform::TapEvent&) {
        startChecks();
        return true;
    });
    auto label = drawText(env, "TOUCH TO START", 0, 0, 14, platform::Color{255, 255, 255, 255},
                          TextStyle::Full);
    label->name = "title_touch";
    label->x = 160;
    label->y = 320;
    now_->buttons->insert(label);
    pulse(game.platform.tweens(), label, true);

    auto redl = makeFreeButton(env, game.text("title.redownloadButton"));
    redl->name = "title_redownload";
    redl->x = 290;
    redl->y = 460;
    now_->back->insert(redl);
    Push(game, redl, [this](const platform::TapEvent&) { askRedownload(); });
    setDataTakeover(now_->back);
}

// Passes the player through the gates in order: app version, maintenance, then the downloads,
// which lead to checkBreaks. A gate that stops the player returns early, so nothing is downloaded
// for an outdated app or during maintenance. APPMASTERS must be loaded before this runs, as it is
// read without a test.
void ModeTitle::startChecks() {
    game.sound.play("sound/click.wav");
    gm.nowLoadingGroup().playFunc();
    game.state.TITLE_LOGIN = game.state.TimeMaster;
    const AppMasterRecord& app = *game.state.APPMASTERS;
    const std::string& store = game.setting.deviceCase;
    const auto ver = readVersion(app.storeColumn("ver", store));
    const auto mine = readVersion(game.setting.AppVersion);
    // Both versions must be readable for the comparison to count; if either is not, the player
    // goes on. Equal versions pass too.
    if (ver && mine && *ver > *mine) {
        const std::string url = app.storeColumn("url", store);
        // The overlay stays: its time-out question is the way back.
        alertThen(getTextData(17), getTextData(69), getTextData(25), [this, url] {
            if (!url.empty()) game.platform.browser().open(url);
        });
        return;
    }
    const auto open = readVersion(app.storeColumn("open", store));
    // Only a readable 0 closes the game; a column that yields no number counts as open.
    if (open && *open == 0) {
        alertThen(getTextData(17), game.text("title.maintenance"), getTextData(25),
                  [this] { reenter(); });
        return;
    }
    downloadAssets();
}

// A unitindex of 1 marks a player who has not been given units yet, the same test as in enterGame.
// Such a player fetches only 1 here, others 0 and 1. The fetch of 2 is started from the first
// one's callback, so the two run one after the other, and checkBreaks follows both.
void ModeTitle::downloadAssets() {
    const bool fresh = game.state.PLAYERS->unitindex == 1;
    networkFileDL(*this, fresh ? std::vector<int>{1} : std::vector<int>{0, 1},
                  [this] { networkFileDL(*this, 2, [this] { checkBreaks(); }); });
}

// Looks for a suspended battle in the player's breaks row. No row, or a row whose data is missing,
// not text or empty, leads straight to enterGame; an unexpected reply ends in failed. Otherwise
// the player chooses between resuming and the discard question.
void ModeTitle::checkBreaks() {
    gm.nowLoadingGroup().playFunc();
    game.remote.loadDB("breaks", "first", LoadParams{{{"id", game.state.AID}}},
                       visit().guard([this](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind == ReplyKind::NoData) return enterGame();
                           if (reply.kind != ReplyKind::Json || !reply.json.is_object())
                               return failed();
                           // A copy, because the yes handler below runs long after this reply has
                           // been handled.
                           const platform::Json row = reply.json;
                           const auto data = row.value("data", platform::Json(""));
                           if (!data.is_string() || data.get<std::string>().empty())
                               return enterGame();
                           // The overlay comes off only on this branch, where the player has to
                           // answer; the enterGame branches leave it running into the view change.
                           gm.nowLoadingGroup().stopFunc();
                           makeMessage(*this, yesNo(
                                                  game.text("title.breakFound"),
                                                  [this, row] { resumeBattle(row); },
                                                  [this] { askDiscardBreak(); }));
                       }));
}

// Turns the stored row into the Post for the battle view. The data text must parse to an object,
// or the resume ends in failed. The enemy and map columns are optional and simply stay out of the
// Post when they are unusable.
void ModeTitle::resumeBattle(const platform::Json& row) {
    auto text = [&row](const char* name) {
        const auto it = row.find(name);
        return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto snapshot = platform::parseJson(text("data"));
    if (!snapshot || !snapshot->is_object()) {
        platform::logWarn("title: the suspended battle cannot be read");
        return failed();
    }
    Post post = Post::object();
    // These keys are lifted to the top level of the Post as well, although the whole snapshot is
    // also passed in breaksData. Keys the snapshot lacks are skipped.
    for (const char* k : {"questtype", "area", "stage", "helper"})
        if (snapshot->contains(k)) post[k] = (*snapshot)[k];
    post["breaksData"] = *snapshot;
    // The enemies are passed as parsed JSON, whereas the map below is handed on as the text it was
    // stored as.
    if (const auto enemy = text("battleenemy"); !enemy.empty())
        if (auto units = platform::parseJson(enemy); units && !units->is_null())
            post["enemyUnits"] = *units;
    if (const auto map = text("map"); !map.empty()) post["breaksMap"] = map;
    gm.requestView(views::mode_game, post);
}

// On yes, overwrites the data column and keeps the row. The game is entered only once the server
// confirms the update, so a battle is not left behind unnoticed after a failed save.
void ModeTitle::askDiscardBreak() {
    makeMessage(*this, yesNo(game.text("title.breakDiscard"), [this] {
        gm.nowLoadingGroup().playFunc();
        game.remote.saveDB("breaks", {{"id", game.state.AID}}, {{"data", ""}},
                           visit().guard([this](const HttpResult& r) {
                               if (classifyReply(r).kind == ReplyKind::Update) return enterGame();
                               failed();
                           }),
                           false);
    }));
}

void ModeTitle::enterGame() {
    gm.requestView(game.state.PLAYERS->unitindex == 1 ? views::mode_start : views::mode_home);
}

// Resets the download keys before fetching, then loads 0 and 1 and after them 2, even for a player
// without units. It ends in reenter, so the title starts over and the start checks run on the next
// tap.
void ModeTitle::askRedownload() {
    makeMessage(*this, yesNo(game.text("title.redownload"), [this] {
        gm.nowLoadingGroup().playFunc();
        resetDownloadKeys(game.files);
        networkFileDL(*this, std::vector<int>{0, 1},
                      [this] { networkFileDL(*this, 2, [this] { reenter(); }); });
    }));
}

}  // namespace game
