/*
 * Runs the mail form as two alternating pages over one shared MailForm. The writing page copies
 * each input event into the form's text; OK checks the length and opens the confirm page, which
 * either sends the mail or goes back to a field filled with the kept text. newPage clears the
 * previous page on each change, and the native text field has to be removed separately because it
 * is no display object. Button handlers share ownership of the form, while the field's handlers
 * hold it weakly.
 */
#include "rules/mail_send.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/rows/mail_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "core/view.h"
#include "core/widgets.h"
#include "platform/native_ui.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};

// The form between its pages: the text kept so far and the field of the
// writing page.
struct MailForm {
    MailForm(View& v, std::shared_ptr<platform::Group> page, std::shared_ptr<platform::Group> close,
             std::int64_t to)
        : view(v), group(std::move(page)), closeGroup(std::move(close)), target(to) {}

    View& view;
    std::shared_ptr<platform::Group> group, closeGroup;
    std::int64_t target = 0;
    std::string text;
    bool active = false;  // the text was not empty once since the page was drawn
    platform::TextFieldHandle field;
    std::shared_ptr<platform::Image> okbutton;
    platform::Subscription fieldWatch;

    Game& game() const { return view.game; }
    platform::TextFields& fields() const { return game().platform.textFields(); }

    // Can be called repeatedly: page changes, closing and the frame watch all end here, so
    // existence is checked first. Emptying the handle also makes late events of the old field fail
    // the comparison in the input handler.
    void removeField() {
        if (fields().exists(field)) fields().remove(field);
        field = {};
    }
    void clear() {
        removeField();
        resetViewB(*group);
        resetViewB(*closeGroup);
    }
};

using Form = std::shared_ptr<MailForm>;

// The veil and the window of either page, in a page group of its own.
std::shared_ptr<platform::Group> newPage(const Form& f) {
    // Only the field goes; the typed text lives in the form and survives the change of page. The
    // close button stands in closeGroup, so this reset does not touch it.
    f->removeField();
    resetViewB(*f->group);
    const DrawEnv env = f->game().drawEnv();
    auto page = f->group->newGroup();
    auto veil = page->newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 130);
    swallowTouches(*veil);
    auto window = setImage(env, *page, "image/ui/window_m.png");
    window->xScale = window->yScale = 0.5;
    window->x = 160;
    window->y = 240;
    return page;
}

void tintOk(const Form& f) {
    // The form keeps its pointer to the button after the page is cleared, so the button may no
    // longer exist.
    if (!f->okbutton || !f->okbutton->exists()) return;
    // Only the colour follows the present text. Whether a press counts depends on active, so after
    // typing and erasing the button is grey yet still responds.
    const double c = f->text.empty() ? 150 : 255;
    f->okbutton->setFillColor(c, c, c);
}

// Declared ahead because the pages lead to each other: confirmPage's edit button opens this one
// again.
void writingPage(const Form& f);

void sendMail(const Form& f) {
    Game& g = f->game();
    g.gm().nowLoadingGroup().playFunc();
    MailRecord mail;
    mail.mid = f->target;
    mail.writer = g.state.AID;
    mail.data = f->text;
    mail.open = 0;
    mail.created = g.state.TimeMaster;
    // title and gift are the server's: a player's mail never sets them.
    g.remote.saveDB(
        "mails", {{"id", ""}}, rowValues(mail, {"mid", "writer", "data", "open", "created"}),
        [f](const HttpResult& result) {
            // Anything but a confirmed insert counts as a failure. This branch leaves the form
            // uncleared and the typed text in place.
            if (classifyReply(result).kind != ReplyKind::Insert) {
                NetworkErrorMessage(f->view);
                return;
            }
            f->game().gm().nowLoadingGroup().stopFunc();
            // The form is emptied before the notice is made, so the notice does not share the
            // screen with the old page.
            f->clear();
            MessageContent content;
            content.souce = {f->game().text("mail.sent")};
            makeMessage(f->view, std::move(content));
        },
        false);
}

void confirmPage(const Form& f) {
    Game& g = f->game();
    const DrawEnv env = g.drawEnv();
    auto page = newPage(f);
    auto text = drawText(env, f->text, 230, 0, 12, kDarkRed, TextStyle::Plain);
    page->insert(text);
    text->x = 160;
    text->y = 220;
    auto send = makeFreeButton(env, g.text("mail.send"));
    page->insert(send);
    send->x = 220;
    send->y = 320;
    Push(g, send, [f](const platform::TapEvent&) { sendMail(f); });
    auto back = makeFreeButton(env, g.text("mail.edit"));
    page->insert(back);
    back->x = 100;
    back->y = 320;
    Push(g, back, [f](const platform::TapEvent&) { writingPage(f); });
}

void pressOk(const Form& f) {
    Game& g = f->game();
    // A developer's convenience only: the simulator with debug on sends a fixed text.
    if (g.isSimulator() && g.setting.debug) {
        f->text = mailTestText();
        f->active = true;
    }
    // Checked before anything else happens, so a press on an untouched empty form has no effect at
    // all.
    if (!f->active) return;
    f->fields().releaseFocus();
    // A text that is too long only raises the message: the writing page and its field stay, so the
    // player can shorten it.
    if (auto tooLong = mailLengthMessage(f->text, g.state.LangMaster)) {
        g.gm().nowLoadingGroup().stopFunc();
        MessageContent content;
        content.souce = {*tooLong};
        makeMessage(f->view, std::move(content));
        return;
    }
    confirmPage(f);
}

void writingPage(const Form& f) {
    Game& g = f->game();
    const DrawEnv env = g.drawEnv();
    auto page = newPage(f);
    // Coming back from the confirm page with text makes OK usable at once, without another input
    // event.
    f->active = !f->text.empty();

    platform::TextFieldOptions options;
    options.x = 160;
    options.y = 235;
    options.width = 230;
    options.height = 30;
    options.fontSize = 16;
    options.textColor = kDarkRed;
    options.text = f->text;
    options.keyboard = platform::KeyboardType::Default;
    // The form owns the frame watch, so a strong pointer in that handler would form a cycle and
    // the form would never be freed.
    std::weak_ptr<MailForm> weak = f;
    f->field = f->fields().create(options, [weak](const platform::TextInputEvent& e) {
        auto form = weak.lock();
        // Drops events that arrive after the form is gone or after its field was replaced.
        if (!form || e.field != form->field) return;
        form->text = e.text;
        // Set but never cleared here: erasing the text does not take the permission back.
        if (!form->text.empty()) form->active = true;
        tintOk(form);
        if (e.phase == platform::TextInputPhase::Submitted) form->fields().releaseFocus();
    });
    // Kept: the native field is no display object, so it goes once its page
    // is gone, also when the screen empties its layers on leaving.
    f->fieldWatch = g.platform.subscribeFrame([weak, page](const platform::FrameEvent&) {
        auto form = weak.lock();
        if (form && !page->exists()) form->removeField();
    });

    f->okbutton = setImage(env, *page, "image/ui/ok.png");
    f->okbutton->xScale = f->okbutton->yScale = 0.5;
    f->okbutton->x = 160;
    f->okbutton->y = 300;
    tintOk(f);
    Push(g, f->okbutton, [f](const platform::TapEvent&) { pressOk(f); });

    auto caption = drawText(env, g.text("mail.prompt"), 0, 0, 14, kDarkRed, TextStyle::Plain);
    page->insert(caption);
    caption->x = 160;
    caption->y = 185;
}

}  // namespace

std::optional<std::string> mailLengthMessage(std::string_view text, std::string_view lang) {
    // Counts characters, not bytes: 100 pass, 101 give the message with "101" filled in.
    const std::size_t count = utf8len(text);
    if (count <= kMailMaxChars) return std::nullopt;
    return getTextData("mail.tooLong", lang, {std::to_string(count)});
}

std::string mailTestText() {
    std::string text;
    // The piece has ten characters, so ten rounds give exactly 100, the longest text
    // mailLengthMessage lets through.
    for (int i = 0; i < 10; ++i) text += "テストメッセージ01";
    return text;
}

void messageSendFunc(View& view, std::shared_ptr<platform::Group> group,
                     std::shared_ptr<platform::Group> closeGroup, std::int64_t targetId) {
    if (!group || !closeGroup) return;
    auto f = std::make_shared<MailForm>(view, std::move(group), std::move(closeGroup), targetId);
    const DrawEnv env = view.game.drawEnv();
    auto close = setImage(env, *f->closeGroup, "image/ui/batsu.png");
    close->xScale = close->yScale = 0.5;
    close->x = 290;
    close->y = 90;
    // This handler shares ownership of the form. Clearing empties closeGroup too, so the button
    // goes together with the page.
    Push(view.game, close, [f](const platform::TapEvent&) { f->clear(); });
    writingPage(f);
}

}  // namespace game
