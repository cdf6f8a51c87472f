/*
 * Follows native text fields through focus, typing, submitting and removal. Edits change the
 * stored text at once, while the events describing them wait for the next stepFrame, so most
 * checks read the text first and the event list after a frame. Typing reaches the fields in two
 * ways: direct calls such as type() and backspace(), and SDL events, where an input method's
 * unfinished composition is kept apart from the text. Events are recorded as strings with the
 * field's id, which makes their order easy to compare.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "native_ui_test_support.h"
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {
namespace {

using testing::findNamed;

// The phase's numeric value indexes kPhases, so the names must stay in the order of the enum.
std::string describe(const TextInputEvent& e) {
    static constexpr const char* kPhases[] = {"began", "editing", "submitted", "ended"};
    return std::string(kPhases[static_cast<int>(e.phase)]) + ":" + e.text;
}

class NativeTextFieldTest : public ::testing::Test {
  protected:
    // The initial text and the vertical place vary between tests; the second lets two fields stand
    // apart. The listener writes to events, which lives as long as the fixture.
    TextFieldHandle make(const std::string& initial = "", double y = 200) {
        TextFieldOptions o;
        o.x = 160;
        o.y = y;
        o.width = 220;
        o.height = 32;
        o.textColor = Color::rgb(80, 0, 0);
        o.text = initial;
        o.keyboard = KeyboardType::Url;
        return fields.create(o, [this](const TextInputEvent& e) {
            events.push_back(std::to_string(e.field.id) + " " + describe(e));
        });
    }
    // Builds the expected entry in the same form the listener in make() records.
    std::string ev(TextFieldHandle f, const std::string& what) {
        return std::to_string(f.id) + " " + what;
    }
    // The later members are constructed from the earlier ones, so the platform stays first.
    Platform p;
    NativeOverlay overlay{p};
    TextFields fields{p, overlay};
    std::vector<std::string> events;
};

TEST_F(NativeTextFieldTest, EditedAndSubmitted) {
    const auto f = make("ab");
    EXPECT_EQ(fields.info(f)->keyboard, KeyboardType::Url);
    fields.setFocus(f);
    EXPECT_TRUE(fields.type("c"));
    EXPECT_EQ(fields.text(f), "abc") << "the text changes at once; events follow in the frame";
    EXPECT_TRUE(events.empty());
    p.stepFrame();
    EXPECT_TRUE(fields.type("日本"));
    // Takes away 本, which is three bytes in UTF-8.
    EXPECT_TRUE(fields.backspace());  // one character, not one byte
    EXPECT_TRUE(fields.submit());
    fields.releaseFocus();
    p.stepFrame();
    EXPECT_EQ(fields.text(f), "abc日");
    // Each event carries the text as it was at that edit: "abc日本" is still reported although the
    // backspace came before the frame. The end of focus follows the submit as an event of its own.
    EXPECT_EQ(events, (std::vector<std::string>{ev(f, "began:ab"), ev(f, "editing:abc"),
                                                ev(f, "editing:abc日本"), ev(f, "editing:abc日"),
                                                ev(f, "submitted:abc日"), ev(f, "ended:abc日")}));
}

TEST_F(NativeTextFieldTest, WithoutFocusTypingGoesNowhere) {
    const auto f = make("x");
    // The calls return false to say that no field took the input.
    EXPECT_FALSE(fields.type("y"));
    EXPECT_FALSE(fields.backspace());
    EXPECT_FALSE(fields.submit());
    p.stepFrame();
    EXPECT_EQ(fields.text(f), "x");
    EXPECT_TRUE(events.empty());
}

TEST_F(NativeTextFieldTest, FocusMovesFromFieldToField) {
    const auto a = make("", 150), b = make("", 250);
    fields.setFocus(a);
    fields.setFocus(b);
    fields.setFocus(b);  // no change
    fields.type("1");
    p.stepFrame();
    EXPECT_EQ(fields.focused(), b);
    // The old field ends before the new one begins, and the repeated setFocus(b) adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{ev(a, "began:"), ev(a, "ended:"), ev(b, "began:"),
                                                ev(b, "editing:1")}));
}

TEST_F(NativeTextFieldTest, RemovedFieldSendsNothingMore) {
    const auto f = make();
    fields.setFocus(f);
    fields.type("abc");
    // Comes before any frame, so the began and editing events are still waiting and must be
    // dropped with the field.
    fields.remove(f);
    p.stepFrame();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(fields.exists(f));
    // Removing the focused field clears the focus too; typing after it finds no target.
    EXPECT_FALSE(fields.focused());
    EXPECT_FALSE(fields.type("d"));
    EXPECT_FALSE(findNamed(p.stage().root(), "native.textField"));
}

TEST_F(NativeTextFieldTest, MovesWithItsForm) {
    const auto f = make("name");
    fields.move(f, 160, 1200);
    // No frame runs after the move: both the field's data and its view on the stage must have
    // followed already.
    EXPECT_EQ(fields.info(f)->y, 1200);
    auto view = findNamed(p.stage().root(), "native.textField");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->y, 1200);
    EXPECT_EQ(fields.text(f), "name");
}

TEST_F(NativeTextFieldTest, ShowsItsTextAndATapGivesFocus) {
    const auto f = make("hello");
    auto text =
        std::static_pointer_cast<Text>(findNamed(p.stage().root(), "native.textField.text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(text->fill, Color::rgb(80, 0, 0));
    // The point at which make() places the field.
    p.injectTap(160, 200);
    p.stepFrame();
    EXPECT_EQ(fields.focused(), f);
    EXPECT_EQ(events, std::vector<std::string>{ev(f, "began:hello")});
}

TEST_F(NativeTextFieldTest, LongTextShowsItsEnd) {
    const auto f = make();
    fields.setFocus(f);
    std::string typed;
    // Repeats a to z, so 60 characters end in h, and a shown piece can be told from the start of
    // the text.
    for (int i = 0; i < 60; ++i) typed += static_cast<char>('a' + i % 26);
    fields.type(typed);
    auto text =
        std::static_pointer_cast<Text>(findNamed(p.stage().root(), "native.textField.text"));
    ASSERT_TRUE(text);
    EXPECT_LT(text->text().size(), typed.size());
    // What is shown must be the tail, where typing goes on, and must fit the field's width of 220.
    // The stored text remains whole.
    EXPECT_TRUE(typed.ends_with(text->text()));
    EXPECT_LE(text->width(), 220);
    EXPECT_EQ(fields.text(f), typed);
}

TEST_F(NativeTextFieldTest, SdlKeyboardAndInputMethodEvents) {
    const auto f = make("a");
    SDL_Event e;
    // SDL_Event is a union; type tells which member is read, so it is set together with that
    // member's text before each call.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "b");
    EXPECT_FALSE(fields.handleSdlEvent(&e)) << "no field has the focus";

    fields.setFocus(f);
    EXPECT_TRUE(fields.handleSdlEvent(&e));
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "にほ");
    EXPECT_TRUE(fields.handleSdlEvent(&e));
    EXPECT_EQ(fields.composition(), "にほ");
    EXPECT_EQ(fields.text(f), "ab") << "a composition is not text yet";

    SDL_Event key;
    std::memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    // While a composition is open, backspace belongs to the input method: the event counts as
    // handled but the text stays.
    EXPECT_TRUE(fields.handleSdlEvent(&key)) << "the input method's own key";
    EXPECT_EQ(fields.text(f), "ab");

    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "日本");
    // Committed text replaces the composition, turning "ab" into "ab日本". The same key event now
    // deletes 本.
    EXPECT_TRUE(fields.handleSdlEvent(&e));
    EXPECT_EQ(fields.composition(), "");
    EXPECT_TRUE(fields.handleSdlEvent(&key));
    key.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(fields.handleSdlEvent(&key));
    key.key.keysym.sym = SDLK_a;
    // A letter key is left alone, as its character arrives separately as SDL_TEXTINPUT.
    EXPECT_FALSE(fields.handleSdlEvent(&key));
    p.stepFrame();
    EXPECT_EQ(fields.text(f), "ab日");
    EXPECT_EQ(events.back(), ev(f, "submitted:ab日"));
}

}  // namespace
}  // namespace platform
