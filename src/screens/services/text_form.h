#pragma once

// The one-line text form of the friend search and the serial code: a native field whose text
// after each input event is the typed text, the return key closing the keyboard, and the OK
// button, grey while the form cannot act.

#include <functional>
#include <memory>
#include <string>

#include "platform/native_ui.h"
#include "platform/platform.h"

namespace game {

class View;

struct TextFormLook {
    double fieldY = 0;
    double okY = 0;
    double width = 0;
    platform::KeyboardType keyboard = platform::KeyboardType::Default;
    std::string text{};  // what the field holds at first
};

struct TextForm {
    platform::TextFieldHandle field;
    std::shared_ptr<platform::Image> ok;  // named "okbutton"
    double fieldY = 0;
};

// The field (at the stage's centre line) and the OK button (a Push button into `group`).
// onText gets the field's text after every input event; onOk every tap on OK.
TextForm makeTextForm(View& view, platform::Group& group, const TextFormLook& look,
                      std::function<void(const std::string&)> onText, std::function<void()> onOk);
// White while the form can act, grey (150) otherwise.
void tintTextForm(const TextForm& form, bool enabled);
// Moves the group and the field by dy (out of view while requests run).
void shiftTextForm(View& view, const TextForm& form, platform::Group& group, double dy);
void removeTextForm(View& view, TextForm& form);

}  // namespace game
