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
    typed_.clear();
    enabled_ = false;
    group_ = gm.camera()->newGroup();
    group_->name = "etc_name";
    gm.nowLoadingGroup().stopFunc();
    const DrawEnv env = game.drawEnv();
    auto window = setImage(env, *group_, "image/ui/window_m.png");
    window->x = platform::kStageWidth / 2;
    window->y = platform::kStageHeight / 2;
    window->xScale = window->yScale = 0.5;
    drawEtcFrame(*this, *group_, "image/home/title_etc_name.png");
    addFriend();
}

void ModeEtcName::addFriend() {
    form_ = group_->newGroup();
    form_->name = "form";
    platform::TextFieldOptions o;
    o.x = platform::kStageWidth / 2;
    o.y = kFieldY;
    o.width = 220;
    o.fontSize = 16;
    o.textColor = platform::Color{80, 0, 0, 255};
    o.keyboard = platform::KeyboardType::Default;
    auto& fields = game.platform.textFields();
    field_ = fields.create(o, visit().guard([this](const platform::TextInputEvent& e) {
        setTyped(e.text);
        if (e.phase == platform::TextInputPhase::Submitted) {
            game.platform.textFields().releaseFocus();
        }
    }));
    const DrawEnv env = game.drawEnv();
    okbutton_ = setImage(env, *form_, "image/ui/ok.png");
    okbutton_->name = "okbutton";
    okbutton_->x = platform::kStageWidth / 2;
    okbutton_->y = kOkY;
    okbutton_->xScale = okbutton_->yScale = 0.5;
    Push(game, okbutton_, [this](const platform::TapEvent&) { confirm(); });
    // Dark on the window's cream, so the prompt reads.
    auto caption =
        drawText(env, game.text("name.prompt"), 0, 0, 14, platform::Color{70, 40, 20, 255});
    caption->name = "caption";
    caption->x = platform::kStageWidth / 2;
    caption->y = kOkY + 40;
    form_->insert(caption);
    setTyped("");
}

void ModeEtcName::setTyped(const std::string& text) {
    typed_ = text;
    enabled_ = !typed_.empty();
    if (okbutton_) {
        const double c = enabled_ ? 255 : 150;
        okbutton_->setFillColor(c, c, c);
    }
}

void ModeEtcName::confirm() {
    if (!enabled_) return;
    gm.nowLoadingGroup().playFunc();
    game.platform.textFields().releaseFocus();
    if (utf8len(typed_) > kMaxChars) {
        etcAlert(*this, getTextData(33), getTextData(108), getTextData(25), [this] {
            gm.nowLoadingGroup().stopFunc();
            toMenu();
        });
        return;
    }
    // The form and its field out of view while the requests run.
    form_->y = kOutOfView;
    game.platform.textFields().move(field_, platform::kStageWidth / 2, kFieldY + kOutOfView);
    check();
}

void ModeEtcName::check() {
    LoadParams params;
    params.condition = {{"name", typed_}};
    game.remote.loadDB("masters", "first", params, visit().guard([this](const HttpResult& r) {
        if (r.isError) return failed();
        if (r.response == "NoData") return save();
        taken();
    }));
}

void ModeEtcName::save() {
    const std::string name = typed_;
    Game* g = &game;
    auto done = visit().guard([this](const HttpResult& r) {
        if (!r.isError && r.response == "UPDATE") {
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
                           done(r);
                       });
}

void ModeEtcName::showForm() {
    form_->y = 0;
    game.platform.textFields().move(field_, platform::kStageWidth / 2, kFieldY);
    gm.nowLoadingGroup().stopFunc();
}

void ModeEtcName::taken() {
    etcAlert(*this, getTextData(17), kTaken, getTextData(25), [this] { showForm(); });
}

void ModeEtcName::failed() {
    etcAlert(*this, getTextData(2), getTextData(3), getTextData(25), [this] {
        showForm();
        toMenu();
    });
}

void ModeEtcName::toMenu() {
    gm.setView(views::mode_etc);
}

void ModeEtcName::final() {
    if (field_) game.platform.textFields().remove(field_);
    field_ = {};
    okbutton_.reset();
    form_.reset();
    if (group_) allDelete(*group_);
    group_ = del(group_);
}

}  // namespace game
