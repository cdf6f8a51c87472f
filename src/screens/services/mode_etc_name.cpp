/*
 * Takes a new name, asks "masters" whether a row already has it, and saves it to the player's own
 * row if not. Control runs from confirm through check to save, and each outcome ends in an alert:
 * success leads to the menu, a taken name back to the form, a failure to both in turn. While
 * requests run, the form and its text field are moved out of view. The field is not part of the
 * form's group, so it has to be moved and removed separately.
 */
#include "screens/services/mode_etc_name.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "rules/main_hud.h"
#include "screens/services/etc_alert.h"
#include "screens/services/etc_frame.h"

namespace game {

void ModeEtcName::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "etc_name";
    gm.nowLoadingGroup().stopFunc();
    const DrawEnv env = game.drawEnv();
    auto window = setImage(env, *now_->group, "image/ui/window_m.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    drawEtcFrame(*this, *now_->group, "image/home/title_etc_name.png");
    addFriend();
}

// Needs now_->group, so init makes that first. The button and caption share one child group, which
// lets confirm and showForm move them with a single y.
void ModeEtcName::addFriend() {
    now_->form = now_->group->newGroup();
    now_->form->name = "form";
    platform::TextFieldOptions o;
    o.x = platform::kStageWidth / 2;
    o.y = kFieldY;
    o.width = 220;
    o.fontSize = 16;
    o.textColor = platform::Color{80, 0, 0, 255};
    o.keyboard = platform::KeyboardType::Default;
    auto& fields = game.platform.textFields();
    now_->field = fields.create(o, visit().guard([this](const platform::TextInputEvent& e) {
        setTyped(e.text);
        // Submitting from the keyboard only gives up the focus; the name is sent by the OK button
        // alone.
        if (e.phase == platform::TextInputPhase::Submitted) {
            game.platform.textFields().releaseFocus();
        }
    }));
    const DrawEnv env = game.drawEnv();
    now_->okbutton = setImage(env, *now_->form, "image/ui/ok.png");
    now_->okbutton->name = "okbutton";
    now_->okbutton->x = platform::kStageWidth / 2;
    now_->okbutton->y = kOkY;
    now_->okbutton->xScale = now_->okbutton->yScale = 0.5;
    Push(game, now_->okbutton, [this](const platform::TapEvent&) { confirm(); });
    // Dark on the window's cream, so the prompt reads.
    auto caption =
        drawText(env, game.text("name.prompt"), 0, 0, 14, platform::Color{70, 40, 20, 255});
    caption->name = "caption";
    caption->x = platform::kStageWidth / 2;
    caption->y = kOkY + 40;
    now_->form->insert(caption);
    // Runs last, when the button exists, so the form starts empty with OK greyed.
    setTyped("");
}

// Keeps the text, the enabled flag and the button's shade in step, so changes to typed should go
// through here. The button is tested because the field, whose events also arrive here, is created
// before it.
void ModeEtcName::setTyped(const std::string& text) {
    now_->typed = text;
    now_->enabled = !now_->typed.empty();
    if (now_->okbutton) {
        const double c = now_->enabled ? 255 : 150;
        now_->okbutton->setFillColor(c, c, c);
    }
}

void ModeEtcName::confirm() {
    // The grey button still receives taps, so this test is what stops an empty name.
    if (!now_->enabled) return;
    gm.nowLoadingGroup().playFunc();
    game.platform.textFields().releaseFocus();
    // Counts characters and not bytes, as one kana takes three bytes in UTF-8. A name of exactly
    // kMaxChars passes; a longer one is not sent, and the alert leads back to the menu.
    if (utf8len(now_->typed) > kMaxChars) {
        etcAlert(*this, getTextData(33), getTextData(108), getTextData(25), [this] {
            gm.nowLoadingGroup().stopFunc();
            toMenu();
        });
        return;
    }
    // The form and its field out of view while the requests run.
    now_->form->y = kOutOfView;
    // Shifted by the same kOutOfView as the form, so both keep their relative places.
    game.platform.textFields().move(now_->field, platform::kStageWidth / 2, kFieldY + kOutOfView);
    check();
}

// Here "NoData" is the good answer: no row has the name, so it can be saved. Any other reply
// without an error means that the name is in use.
void ModeEtcName::check() {
    LoadParams params;
    params.condition = {{"name", now_->typed}};
    game.remote.loadDB("masters", "first", params, visit().guard([this](const HttpResult& r) {
        if (r.isError) return failed();
        if (r.response == "NoData") return save();
        taken();
    }));
}

// Two handlers share the work. The outer one updates the player's state using only copied values
// and g, and then calls done, the guarded one, for what belongs to this screen.
void ModeEtcName::save() {
    const std::string name = now_->typed;
    Game* g = &game;
    auto done = visit().guard([this](const HttpResult& r) {
        if (!r.isError && r.response == "UPDATE") {
            // The outer handler has already put the new name into the state, so the menu is
            // rebuilt after that change.
            makeMenu(*this, "del");
            makeMenu(*this, "set");
            etcAlert(*this, getTextData(17), getTextData(107), game.text("title.ok"), [this] {
                gm.nowLoadingGroup().stopFunc();
                toMenu();
            });
            return;
        }
        // Another player took the name between the check and the save.
        if (!r.isError && r.response.starts_with(kUniqueRefusal)) return taken();
        failed();
    });
    game.remote.saveDB("masters", {{"id", game.state.AID}}, {{"name", name}},
                       [g, name, done](const HttpResult& r) mutable {
                           // The name is the player's once the server holds it, whatever screen is
                           // up.
                           if (!r.isError && r.response == "UPDATE" && g->state.MASTERS)
                               g->state.MASTERS->name = name;
                           // Must stay after the state update, since done rebuilds the menu.
                           done(r);
                       });
}

// Undoes what confirm did: the form, the field and the overlay all return to their state before
// the request.
void ModeEtcName::showForm() {
    now_->form->y = 0;
    game.platform.textFields().move(now_->field, platform::kStageWidth / 2, kFieldY);
    gm.nowLoadingGroup().stopFunc();
}

// Reached from check and also from save, when the server refuses a duplicate. The typed text is
// kept, so the player can edit it and try again.
void ModeEtcName::taken() {
    etcAlert(*this, getTextData(17), game.text("name.taken"), getTextData(25),
             [this] { showForm(); });
}

// The form is restored before leaving, which also stops the loading overlay that confirm started.
void ModeEtcName::failed() {
    etcAlert(*this, getTextData(2), getTextData(3), getTextData(25), [this] {
        showForm();
        toMenu();
    });
}

void ModeEtcName::toMenu() {
    gm.setView(views::mode_etc);
}

// The field is removed through its handle because deleting the group would leave it on screen. All
// of this comes before the reset, which drops the handle and the group pointer.
void ModeEtcName::final() {
    if (!now_) return;
    if (now_->field) game.platform.textFields().remove(now_->field);
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
