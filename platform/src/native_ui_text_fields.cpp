/*
 * Draws text fields on the stage and feeds them from SDL's text and key events. One field at a
 * time has the focus; typing, deleting, submitting and composing act on it and do nothing without
 * it. A change alters the field's stored options, posts an event for its listener and redraws the
 * field from those options. Text still being composed is held apart in composition_, shared by
 * whichever field has the focus, and joins the field's text only when it arrives as typed input.
 */
#include <SDL.h>

#include <algorithm>

#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr double kInset = 4;

// Drops the first UTF-8 character.
void dropFirstChar(std::string& s) {
    // Counts the lead byte, then its continuation bytes (10xxxxxx). For C3 A9 61 n becomes 2 and
    // 61 remains.
    std::size_t n = 1;
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
    s.erase(0, n);
}

// Works from the back: continuation bytes go first, then the lead byte. 61 C3 A9 loses A9, then
// C3, and 61 remains.
void dropLastChar(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}
}  // namespace

// Posted events hold a weak pointer to token_, which expires with this object and tells them not
// to touch it.
TextFields::TextFields(Platform& platform, NativeOverlay& overlay)
    : platform_(platform), overlay_(overlay), token_(std::make_shared<int>(0)) {
    hookId_ = platform_.backend().addEventHook(
        [this](const void* event) { return handleSdlEvent(event); });
}

TextFields::~TextFields() {
    // The hook captures this, so it must go before the object does.
    platform_.backend().removeEventHook(hookId_);
    setKeyboard(false);
}

TextFieldHandle TextFields::create(const TextFieldOptions& options, Listener listener) {
    Field f;
    f.options = options;
    f.listener = std::move(listener);
    Field& added = fields_.add(std::move(f));
    redraw(added);
    return added.handle;
}

void TextFields::remove(TextFieldHandle field) {
    if (!fields_.find(field)) return;
    // Focus is cleared here without setFocus, so no Ended event is posted; the field would be gone
    // by the time it was delivered.
    if (focus_ == field) {
        focus_ = {};
        composition_.clear();
        setKeyboard(false);
    }
    fields_.remove(field);
}

bool TextFields::exists(TextFieldHandle field) const {
    return fields_.find(field) != nullptr;
}

std::vector<TextFieldHandle> TextFields::fields() const {
    std::vector<TextFieldHandle> out;
    for (const auto& f : fields_.entries()) out.push_back(f.handle);
    return out;
}

std::optional<TextFieldOptions> TextFields::info(TextFieldHandle field) const {
    const Field* f = fields_.find(field);
    if (!f) return std::nullopt;
    return f->options;
}

std::string TextFields::text(TextFieldHandle field) const {
    const Field* f = fields_.find(field);
    return f ? f->options.text : std::string();
}

void TextFields::move(TextFieldHandle field, double x, double y) {
    Field* f = fields_.find(field);
    if (!f) return;
    f->options.x = x;
    f->options.y = y;
    // A field whose group is not there needs no more: redraw takes the position from the options.
    if (f->view) {
        f->view->x = x;
        f->view->y = y;
    }
}

// The text is copied into the event now and delivered later, so a listener sees the text as it was
// at that change, even if more typing follows. The field is looked up again on delivery.
void TextFields::emit(const Field& f, TextInputPhase phase) {
    TextInputEvent e{phase, f.handle, f.options.text};
    // Events of a field removed meanwhile are dropped.
    platform_.postCompletion([this, alive = std::weak_ptr<int>(token_), e] {
        if (alive.expired()) return;
        const Field* now = fields_.find(e.field);
        if (now && now->listener) {
            Listener fn = now->listener;  // the listener may remove its field
            fn(e);
        }
    });
}

void TextFields::setFocus(TextFieldHandle field) {
    // An unknown handle turns into an empty one, so it takes the focus away rather than leaving it
    // where it was.
    if (field && !fields_.find(field)) field = {};
    if (field == focus_) return;
    composition_.clear();
    if (Field* old = fields_.find(focus_)) {
        emit(*old, TextInputPhase::Ended);
        // Must come before the redraw, which reads focus_ to choose the border and the caret.
        focus_ = {};
        redraw(*old);
    }
    focus_ = field;
    if (Field* now = fields_.find(focus_)) {
        emit(*now, TextInputPhase::Began);
        redraw(*now);
    }
    // Going from one field to another leaves the keyboard on, as setKeyboard acts only on a
    // change.
    setKeyboard(static_cast<bool>(focus_));
}

bool TextFields::type(const std::string& utf8) {
    Field* f = fields_.find(focus_);
    if (!f) return false;
    composition_.clear();
    if (utf8.empty()) return true;
    f->options.text += utf8;
    emit(*f, TextInputPhase::Editing);
    redraw(*f);
    return true;
}

bool TextFields::backspace() {
    Field* f = fields_.find(focus_);
    if (!f) return false;
    // Nothing to delete, so no Editing event, but the key still counts as handled.
    if (f->options.text.empty()) return true;
    dropLastChar(f->options.text);
    emit(*f, TextInputPhase::Editing);
    redraw(*f);
    return true;
}

bool TextFields::submit() {
    Field* f = fields_.find(focus_);
    if (!f) return false;
    // Text not yet committed by the input method is discarded; the field keeps its text and the
    // focus.
    composition_.clear();
    emit(*f, TextInputPhase::Submitted);
    redraw(*f);
    return true;
}

bool TextFields::setComposition(const std::string& utf8) {
    Field* f = fields_.find(focus_);
    if (!f) return false;
    composition_ = utf8;
    redraw(*f);
    return true;
}

void TextFields::setKeyboard(bool on) {
    if (on == keyboardOn_) return;
    keyboardOn_ = on;
    // Only a real window has an input method to start.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool TextFields::handleSdlEvent(const void* sdlEvent) {
    if (!sdlEvent || !fields_.find(focus_)) return false;
    const auto& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_TEXTINPUT:
            return type(e.text.text);
        case SDL_TEXTEDITING:
            return setComposition(e.edit.text);
        case SDL_KEYDOWN:
            // While the input method composes, its keys are its own.
            if (!composition_.empty()) return true;
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    return backspace();
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    return submit();
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Rebuilds the field's contents from its options, the focus and the composition. The group itself
// is kept while it is alive, so the field holds its place among its siblings.
void TextFields::redraw(Field& f) {
    if (!alive(f.view)) {
        f.view = overlay_.layer(NativeOverlay::Layer::TextFields)->newGroup();
        f.view->name = "native.textField";
    }
    auto& g = *f.view;
    g.removeAll();
    g.x = f.options.x;
    g.y = f.options.y;
    const bool focused = focus_ == f.handle;
    const double w = f.options.width, h = f.options.height;

    auto box = g.newRect(0, 0, w, h);
    box->setFillColor(255, 255, 255);
    box->strokeWidth = focused ? 2 : 1;
    if (focused)
        box->setStrokeColor(60, 130, 230);
    else
        box->setStrokeColor(150, 150, 150);
    box->addTouchListener([](const TouchEvent&) { return true; });
    // The listener keeps the handle, not the field: setFocus looks it up again and copes with one
    // that has been removed.
    const TextFieldHandle handle = f.handle;
    box->addTapListener([this, handle](const TapEvent&) {
        setFocus(handle);
        return true;
    });

    // Show the end of a text longer than the box, as a phone field scrolls.
    const double room = std::max(0.0, w - 2 * kInset - 2);
    // The committed text gives way first, and the composition is cut only when it is too wide by
    // itself.
    std::string shown = f.options.text, composing = focused ? composition_ : std::string();
    auto& fonts = platform_.fonts();
    const double size = f.options.fontSize;
    while (!shown.empty() && fonts.measure(shown + composing, size) > room) dropFirstChar(shown);
    while (!composing.empty() && fonts.measure(composing, size) > room) dropFirstChar(composing);

    // The group's origin is the centre of the box, so a width of 100 starts the text at -46. From
    // here x moves past each piece drawn, which puts the caret after the last one.
    double x = -w / 2 + kInset;
    TextOptions o;
    o.size = size;
    if (!shown.empty()) {
        o.text = shown;
        auto t = g.newText(o);
        t->name = "native.textField.text";
        t->anchorX = 0;
        t->x = x;
        t->y = 0;
        const Color& c = f.options.textColor;
        t->setFillColor(c.r, c.g, c.b, c.a);
        x += fonts.measure(shown, size);
    }
    if (!composing.empty()) {
        o.text = composing;
        auto t = g.newText(o);
        t->anchorX = 0;
        t->x = x;
        t->y = 0;
        t->setFillColor(110, 110, 110);
        const double cw = fonts.measure(composing, size);
        auto underline = g.newLine(x, size / 2 + 1, x + cw, size / 2 + 1);
        underline->setStrokeColor(110, 110, 110);
        x += cw;
    }
    if (focused) {
        auto caret = g.newLine(x + 1, -size / 2, x + 1, size / 2);
        caret->setStrokeColor(60, 130, 230);
    }
}

}  // namespace platform
