/*
 * Redeems a typed code for gifts through a chain of server requests. confirm hides the form and
 * starts with readUses, which fetches the player's use list; readCode then fetches the code's row,
 * decideCode judges it and grant writes the use together with the gifts. What one request learns
 * is handed to the next as arguments, not kept in fields. The endings are a gift message, an alert
 * that leads back to the menu or to the title, or the network alert.
 */
#include "screens/services/mode_etc_code.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/remote_table.h"
#include "core/rows/code_use_row.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/gifts.h"
#include "screens/services/etc_alert.h"
#include "screens/services/etc_frame.h"

namespace game {

namespace {

// The use list of a `data` text: "" (or anything but an object) is the empty list.
platform::Json usesOf(const std::string& data) {
    // Empty text is an ordinary state and returns before the parse, so it logs no warning.
    if (data.empty()) return platform::Json::object();
    platform::Json uses = platform::parseJsonValue(data);
    if (!uses.is_object()) {
        platform::logWarn("codeUses data is not a JSON object: read as no use");
        return platform::Json::object();
    }
    return uses;
}

}  // namespace

// Type 0 is a code for a single claim: it passes while its row names no user. A positive type is
// one use per player and type: type 3 is refused if the use list has a "3", but a "4" there does
// not matter. Both ends of the time span count as valid. A missing time or type, or a negative
// type, makes the code invalid, while a missing user reads as 0.
CodeDecision decideCode(const platform::Json& codeRow, const platform::Json& uses,
                        std::int64_t now) {
    const auto start = keyWhole(codeRow, "starttime");
    const auto end = keyWhole(codeRow, "endtime");
    const auto user = keyWhole(codeRow, "user").value_or(0);
    const auto type = keyWhole(codeRow, "type");
    if (!start || !end || !type || now < *start || now > *end) return CodeDecision::Invalid;
    if (*type == 0 && user == 0) return CodeDecision::Claim;
    if (*type > 0 && !uses.contains(std::to_string(*type))) return CodeDecision::Mark;
    return CodeDecision::Invalid;
}

const std::array<const char*, 4>& ModeEtcCode::notice() {
    static const std::array<const char*, 4> lines = {"code.notice1", "code.notice2", "code.notice3",
                                                     "code.notice4"};
    return lines;
}

void ModeEtcCode::init(const Post&) {
    // Everything after this writes through now_, so the visit must be begun first.
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "etc_code";
    gm.nowLoadingGroup().stopFunc();
    const DrawEnv env = game.drawEnv();
    // Behind the field and its OK button; the notice goes under it.
    auto window = setImage(env, *now_->group, "image/ui/window_s.png");
    window->x = platform::kStageWidth / 2;
    window->y = (kFieldY + kOkY) / 2;
    window->xScale = window->yScale = 0.5;
    // Has to be set before addCode runs, since the first note starts at this height.
    now_->noticeTop = window->y + window->contentHeight() / 2 + kNoticeGap;
    drawEtcFrame(*this, *now_->group, "");
    auto title = drawText(env, game.text("code.title"), 0, 0, 14,
                          platform::Color{255, 255, 255, 255}, TextStyle::Full);
    title->x = platform::kStageWidth / 2;
    title->y = kEtcFrameY;
    now_->group->insert(title);
    addCode();
}

void ModeEtcCode::addCode() {
    now_->form = now_->group->newGroup();
    now_->form->name = "form";
    now_->textForm = makeTextForm(
        *this, *now_->form, {kFieldY, kOkY, 220, platform::KeyboardType::Url, ""},
        [this](const std::string& text) { setTyped(text); }, [this] { confirm(); });
    const DrawEnv env = game.drawEnv();
    // White on the screen's ground, one note under the other: some wrap to two lines.
    double top = now_->noticeTop;
    for (const char* line : notice()) {
        auto t = drawText(env, game.text(line), 300, 0, 12, platform::Color{255, 255, 255, 255},
                          TextStyle::Plain);
        // A note is placed by its centre, half its height below `top`; `top` then moves on by the
        // full height and the gap, so a note of two lines pushes the next one down.
        t->x = platform::kStageWidth / 2;
        t->y = top + t->contentHeight() / 2;
        top += t->contentHeight() + kNoticeGap;
        now_->form->insert(t);
    }
    // Comes after the text form is made, because setTyped tints it. It gives the OK button its
    // first look, matching an empty field.
    setTyped("");
}

bool ModeEtcCode::confirmEnabled() const {
    return !now_->typed.empty() || (game.isSimulator() && game.setting.debug);
}

void ModeEtcCode::setTyped(const std::string& text) {
    now_->typed = text;
    // The tint follows the same test that confirm applies, so the look and the effect of the
    // button agree.
    tintTextForm(now_->textForm, confirmEnabled());
}

void ModeEtcCode::confirm() {
    // Tested again here, so that an empty field sends nothing even if the form reports a confirm.
    if (!confirmEnabled()) return;
    // A developer's convenience only: the simulator with debug on sends its test code.
    const std::string code =
        game.isSimulator() && game.setting.debug ? game.setting.testCode : now_->typed;
    game.platform.textFields().releaseFocus();
    // The form is moved out of view, not deleted, so that final can still remove it through
    // `textForm`.
    shiftTextForm(*this, now_->textForm, *now_->form, kOutOfView);
    gm.nowLoadingGroup().playFunc();
    redeemCode(code);
}

void ModeEtcCode::redeemCode(const std::string& code) {
    readUses(code, false);
}

// `made` tells whether the use row has just been inserted. A first read that finds no row inserts
// one and reads again with `made` true, so the chain stops after two reads at most. Reading again
// means that the later steps work from the row as the server stores it.
void ModeEtcCode::readUses(const std::string& code, bool made) {
    LoadParams params;
    params.condition = {{"id", game.state.AID}};
    game.remote.loadDB(
        "codeUses", "first", params, visit().guard([this, code, made](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError)
                return alert(getTextData(2), getTextData(3));
            if (reply.kind == ReplyKind::NoData) {
                // Made once per redemption: a row still missing after that is a fault.
                if (made) return NetworkErrorMessage(*this);
                game.remote.getDBsql("codeUses", codeUseInsertStatement(game.state.AID),
                                     visit().guard([this, code](const HttpResult& c) {
                                         const Reply created = classifyReply(c);
                                         if (created.kind == ReplyKind::TransportError)
                                             return alert(getTextData(2), getTextData(3));
                                         // The insert counts as done on a Null reply; any other
                                         // answer that arrives ends in the network alert.
                                         if (created.kind != ReplyKind::Null)
                                             return NetworkErrorMessage(*this);
                                         readUses(code, true);
                                     }));
                return;
            }
            if (reply.kind != ReplyKind::Json || !reply.json.is_object())
                return NetworkErrorMessage(*this);
            // The raw text travels along with the parsed list. grant needs it exactly as it was
            // read, and writing the parsed object out again could differ in spacing or key order.
            const std::string stored = keyText(reply.json, "data");
            readCode(code, usesOf(stored), stored);
        }));
}

// `uses` and `stored` are copied into the callback, as the references would be dead by the time
// the reply comes.
void ModeEtcCode::readCode(const std::string& code, const platform::Json& uses,
                           const std::string& stored) {
    LoadParams params;
    // The typed text is compared as a value that matches only itself.
    params.condition = {{"code", code}};
    game.remote.loadDB(
        "codes", "first", params, visit().guard([this, code, uses, stored](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError)
                return alert(getTextData(2), getTextData(3));
            // An unknown code and one that decideCode turns down show the same message.
            if (reply.kind == ReplyKind::NoData)
                return alert(getTextData(17), game.text("code.invalid"));
            if (reply.kind != ReplyKind::Json || !reply.json.is_object())
                return NetworkErrorMessage(*this);
            const CodeDecision decision = decideCode(reply.json, uses, game.state.TimeMaster);
            if (decision == CodeDecision::Invalid)
                return alert(getTextData(17), game.text("code.invalid"));
            grant(code, reply.json, decision, uses, stored);
        }));
}

// Prepares one write for the use and hands it to addGiftFunc with the gifts. A Claim puts the
// player's number into the code's own row, while a Mark adds the type to the player's use list.
// The last argument of either save holds the value the decision was based on, user 0 or the text
// read earlier, so a row changed since then can be told apart.
void ModeEtcCode::grant(const std::string& code, const platform::Json& row, CodeDecision decision,
                        const platform::Json& uses, const std::string& stored) {
    const std::int64_t aid = game.state.AID;
    const std::int64_t now = game.state.TimeMaster;
    ChainStep use;
    if (decision == CodeDecision::Claim) {
        const std::int64_t id = keyWhole(row, "id").value_or(0);
        // The claim names the code by its row and its text, as the server asks; the checks of
        // a resumed chain load it so too.
        use = ChainStep::save("codes", {{"id", id}, {"code", code}},
                              {{"user", aid}, {"modified", now}}, {{"user", 0}});
    } else {
        // The stored text is replaced as a whole, so the new list starts as a copy of the old one.
        // With {"1": 900}, a code of type 3 redeemed at 1700 gives {"1": 900, "3": 1700}.
        platform::Json next = uses;
        next[std::to_string(keyWhole(row, "type").value_or(0))] = now;
        use = ChainStep::save("codeUses", {{"id", aid}}, {{"id", aid}, {"data", next.dump()}},
                              {{"data", stored}});
    }
    addGiftFunc(*this, keyText(row, "gift"), DiamondLogCase::SerialGift,
                visit().guard([this](const std::string& summary) {
                    // The overlay that confirm put up is taken down before the gift message is
                    // made.
                    gm.nowLoadingGroup().stopFunc();
                    MessageContent content;
                    content.souce = {game.text("code.received", {summary})};
                    makeMessage(*this, std::move(content), std::nullopt, [this] { toMenu(); });
                }),
                {std::move(use)}, visit().guard([this] {
                    // Taken meanwhile: the gifts stand in memory already, so the title loads the
                    // player's rows again.
                    etcAlert(*this, getTextData(17), game.text("code.invalid"), getTextData(25),
                             [this] { gm.setView(views::mode_title); });
                }));
}

void ModeEtcCode::alert(const std::string& title, const std::string& message) {
    // The menu is opened from the alert's callback. The form was moved away by confirm and is not
    // brought back, so another try begins with a new visit to this screen.
    etcAlert(*this, title, message, getTextData(25), [this] { toMenu(); });
}

void ModeEtcCode::toMenu() {
    // alert does not lower the overlay itself, so it has to happen on the way out.
    gm.nowLoadingGroup().stopFunc();
    gm.setView(views::mode_etc);
}

void ModeEtcCode::final() {
    // Lets final be called when no visit stands.
    if (!now_) return;
    // The text form goes first, while the group it was built in still exists.
    removeTextForm(*this, now_->textForm);
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
