/*
 * Shows the player's number and lets them view or replace the password kept in their row of "ids".
 * init draws the screen and reads the row, and the loading overlay stays up until that read
 * succeeds. Setting a password writes the row and then reads it again, so now_->account is filled
 * only from server replies and showCurrent needs no request of its own.
 */
#include "screens/services/mode_etc_inheriting.h"

#include <random>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/server_rows.h"
#include "screens/services/etc_frame.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{150, 0, 0, 255};

}  // namespace

std::string drawTransferPassword() {
    // random_device reads the system's secure source.
    std::random_device source;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string out;
    // The digits are joined as text, so leading zeros survive: draws of 0, 4, 2, 0, 7 give
    // "04207".
    for (int i = 0; i < 5; ++i) out += static_cast<char>('0' + digit(source));
    return out;
}

// The array is built once and returned by reference. Its size must match the number of keys, since
// missing entries would be null pointers that init passes on to game.text.
const std::array<const char*, 7>& ModeEtcInheriting::notice() {
    static const std::array<const char*, 7> lines = {
        "inheriting.notice1", "inheriting.notice2", "inheriting.notice3", "inheriting.notice4",
        "inheriting.notice5", "inheriting.notice6", "inheriting.notice7"};
    return lines;
}

// A missing uuid gives an empty string. Reads and writes both use this value next to the player's
// number, so the two address the same row.
std::string ModeEtcInheriting::identity() {
    return game.files.dataLoadSys("uuid").value_or("");
}

void ModeEtcInheriting::init(const Post&) {
    beginVisit(now_);
    gm.nowLoadingGroup().playFunc();
    now_->group = gm.camera()->newGroup();
    now_->group->name = "etc_inheriting";
    const DrawEnv env = game.drawEnv();
    auto window = setImage(env, *now_->group, "image/ui/window_l.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2 + 20;
    window->xScale = window->yScale = 0.5;
    drawEtcFrame(*this, *now_->group, "");
    auto title = drawText(env, game.text("inheriting.title"), 0, 0, 14,
                          platform::Color{255, 255, 255, 255}, TextStyle::Full);
    title->x = platform::kStageWidth / 2;
    title->y = kEtcFrameY;
    now_->group->insert(title);

    // Adds a centred line and returns it, so that the caller can name it or attach a listener. It
    // captures locals by reference and must not outlive init.
    auto put = [&](const std::string& text, double y, double size, platform::Color c) {
        auto t = drawText(env, text, 0, 0, size, c, TextStyle::Plain);
        t->x = platform::kStageWidth / 2;
        t->y = y;
        now_->group->insert(t);
        return t;
    };
    put(game.text("inheriting.aid", {std::to_string(game.state.AID)}), kAidY, 14, kDarkRed)->name =
        "aid";
    auto current = put(game.text("inheriting.current"), kCurrentY, 14, kDarkRed);
    current->name = "current";
    current->addTouchListener([this](const platform::TouchEvent& e) {
        // Only the start of a touch opens the window; reacting to every phase would open it again
        // as the finger moves or lifts.
        if (e.phase == platform::TouchPhase::Began) showCurrent();
        return true;
    });
    const auto& lines = notice();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto t = drawText(env, game.text(lines[i]), 0, 0, 12, kRed, TextStyle::Plain);
        // Left-aligned block, so the indented lines stand in.
        t->x = 50 + t->contentWidth() / 2;
        // Lines are 16 apart: the first is at 205 and the seventh at 205 + 6 * 16 = 301, above the
        // set button at 345.
        t->y = kNoticeY + static_cast<double>(i) * 16;
        now_->group->insert(t);
    }
    auto set = put(game.text("inheriting.set"), kSetY, 14, kDarkRed);
    set->name = "set";
    Push(game, set, [this](const platform::TapEvent&) { setPassword(); });

    readAccount([this] { gm.nowLoadingGroup().stopFunc(); });
}

// Reads the row into now_->account and then calls then. On failure then is not called and the
// previous account stays, so work that needs a fresh row belongs in then.
void ModeEtcInheriting::readAccount(std::function<void()> then) {
    LoadParams params;
    // The row answers only to its own device.
    params.condition = {{"id", game.state.AID}, {"oudid", identity()}};
    game.remote.loadDB("ids", "first", params,
                       visit().guard([this, then = std::move(then)](const HttpResult& r) {
                           // "NoData" is a reply without a row, so it is sorted out before the
                           // text is parsed as JSON.
                           if (r.isError || r.response == "NoData")
                               return NetworkErrorMessage(*this);
                           // Another account's row (another device's) is never shown.
                           auto row = parseWholeRow<AccountRecord>(
                               platform::parseJsonValue(r.response), "oudid", identity());
                           if (!row || row->id != game.state.AID) return NetworkErrorMessage(*this);
                           now_->account = std::move(*row);
                           then();
                       }));
}

// Does nothing until a row has been read. An empty password is shown as the "unset" text, not as a
// blank.
void ModeEtcInheriting::showCurrent() {
    if (!now_->account) return;
    MessageContent content;
    content.souce = {game.text(
        "inheriting.shown",
        {now_->account->pass.empty() ? game.text("inheriting.unset") : now_->account->pass})};
    makeMessage(*this, std::move(content));
}

// The password is drawn once and captured by value, so the one saved is also the one shown at the
// end.
void ModeEtcInheriting::setPassword() {
    const std::string pass = drawPassword();
    gm.nowLoadingGroup().playFunc();
    game.remote.saveDB("ids", {{"id", game.state.AID}, {"oudid", identity()}}, {{"pass", pass}},
                       visit().guard([this, pass](const HttpResult& r) {
                           // Only the reply "UPDATE" counts as saved; a request without an error
                           // but with another reply is treated as a failure too.
                           if (r.isError || r.response != "UPDATE")
                               return NetworkErrorMessage(*this);
                           // The new row is read before the message appears, so a later touch on
                           // the current password does not show the old one.
                           readAccount([this, pass] {
                               gm.nowLoadingGroup().stopFunc();
                               MessageContent content;
                               content.souce = {game.text("inheriting.done", {pass})};
                               makeMessage(*this, std::move(content));
                           });
                       }),
                       false);
}

// Returns early when no visit is open, which makes a second call harmless. The group's contents
// and the group go before the visit that holds them.
void ModeEtcInheriting::final() {
    if (!now_) return;
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
