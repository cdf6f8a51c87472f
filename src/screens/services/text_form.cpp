/*
 * Builds a native text field and an OK image that act as one form, and returns both in a TextForm
 * that the other functions take. The native field is no child of the group, so moving or removing
 * the form has to treat it apart from the group.
 */
#include "screens/services/text_form.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"
#include "core/view.h"

namespace game {

TextForm makeTextForm(View& view, platform::Group& group, const TextFormLook& look,
                      std::function<void(const std::string&)> onText, std::function<void()> onOk) {
    TextForm form;
    form.fieldY = look.fieldY;
    platform::TextFieldOptions o;
    o.x = platform::kStageWidth / 2;
    o.y = look.fieldY;
    o.width = look.width;
    o.height = 32;
    o.fontSize = 16;
    o.textColor = platform::Color{80, 0, 0, 255};
    o.keyboard = look.keyboard;
    o.text = look.text;
    Game& game = view.game;
    // The listener needs the field's handle, which exists only once create returns, so it reads it
    // through this shared holder, filled right after.
    auto handle = std::make_shared<platform::TextFieldHandle>();
    form.field = game.platform.textFields().create(
        o, view.visit().guard(
               [&game, handle, onText = std::move(onText)](const platform::TextInputEvent& e) {
                   if (e.field != *handle) return;
                   onText(e.text);
                   if (e.phase == platform::TextInputPhase::Submitted) {
                       game.platform.textFields().releaseFocus();
                   }
               }));
    *handle = form.field;
    form.ok = setImage(game.drawEnv(), group, "image/ui/ok.png");
    form.ok->name = "okbutton";
    form.ok->x = platform::kStageWidth / 2;
    form.ok->y = look.okY;
    form.ok->xScale = form.ok->yScale = 0.5;
    Push(game, form.ok, [onOk = std::move(onOk)](const platform::TapEvent&) { onOk(); });
    return form;
}

void tintTextForm(const TextForm& form, bool enabled) {
    if (!form.ok) return;
    // Only the colour changes; taps still reach onOk, which has to refuse them itself.
    const double c = enabled ? 255 : 150;
    form.ok->setFillColor(c, c, c);
}

void shiftTextForm(View& view, const TextForm& form, platform::Group& group, double dy) {
    // dy counts from the resting place, so 0 brings the form back and repeated calls do not add
    // up.
    group.y = dy;
    view.game.platform.textFields().move(form.field, platform::kStageWidth / 2, form.fieldY + dy);
}

void removeTextForm(View& view, TextForm& form) {
    if (form.field) view.game.platform.textFields().remove(form.field);
    // With the handle cleared, a second call leaves the platform alone.
    form.field = {};
    form.ok.reset();
}

}  // namespace game
