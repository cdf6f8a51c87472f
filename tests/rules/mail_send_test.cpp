/*
 * Tests the mail form from typing to the saved row. The player writes in a native text field, OK
 * checks the length and opens a confirm page, and from there the text can be corrected or sent.
 * Only sending posts an insert, and its reply decides between the success message and the network
 * alert. The form draws into two groups owned by the caller and empties both when it closes.
 */
#include "rules/mail_send.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_utils.h"
#include "platform/native_ui.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::kAid;
using testing::kNow;
using testing::RulesWorld;

// Whole pieces are joined, so a multi-byte character is never cut.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(MailForm, LengthCountsCharactersNotBytes) {
    const struct {
        const char* name;
        std::string text;
        int count;  // 0: accepted
    } cases[] = {
        {"100 ASCII", repeated("a", 100), 0},
        {"101 ASCII", repeated("a", 101), 101},
        {"100 kana", repeated("あ", 100), 0},
        {"101 kana", repeated("メ", 101), 101},
        {"kana and ASCII", repeated("あ", 50) + repeated("b", 51), 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is on characters: 100 kana take 300 bytes and pass, while 50 kana with 51
        // ASCII letters take only 201 bytes but make 101 characters and are refused. The message
        // names the actual count.
        const auto message = mailLengthMessage(c.text);
        if (c.count == 0) {
            EXPECT_FALSE(message);
        } else {
            EXPECT_EQ(message,
                      "メッセージは100文字までです\n現在" + std::to_string(c.count) + "文字");
        }
    }
    // The test text fills the limit exactly, so it still passes the length check.
    EXPECT_EQ(utf8len(mailTestText()), kMailMaxChars);
}

// With this device platform the form takes what is typed into the native field.
platform::PlatformConfig phone() {
    auto config = testing::headlessConfig();
    config.devicePlatform = "android";
    return config;
}

TEST(MailForm, WriteConfirmAndSend) {
    RulesWorld w(phone());
    auto textGroup = w.f.gm().front_ui()->newGroup();
    auto statusGroup = w.f.gm().front_ui()->newGroup();
    // The 9 is the receiver, which ends up as mid in the saved row.
    messageSendFunc(w.view, textGroup, statusGroup, 9);
    w.settle();
    auto& fields = w.f.p().textFields();
    ASSERT_EQ(fields.fields().size(), 1u);
    // OK does nothing before any text was typed.
    w.tap(160, 300);
    EXPECT_EQ(fields.fields().size(), 1u);

    // Typing goes to the focused field, so focus has to be set first, and again after the message
    // has been closed.
    fields.setFocus(fields.fields()[0]);
    // 60 kana and 41 letters make 101 characters, one too many. Ending in a one-byte letter lets
    // the shortened text be written as the string without its last byte.
    const std::string text = repeated("あ", 60) + repeated("b", 41);
    fields.type(text);
    w.settle();
    w.tap(160, 300);
    EXPECT_NE(w.message().find("現在101文字"), std::string::npos);
    w.f.p().injectFingerDown(1, 20, 20);
    w.f.p().injectFingerUp(1, 20, 20);
    w.f.frames(30);
    ASSERT_EQ(fields.fields().size(), 1u);  // the writing page stays

    fields.setFocus(fields.fields()[0]);
    fields.backspace();
    w.settle();
    w.tap(160, 300);
    // The native field is removed while the confirm page shows; going back creates it again with
    // the text filled in.
    EXPECT_TRUE(fields.fields().empty());  // the confirm page
    w.tap(100, 320);                       // "修正" keeps the text
    ASSERT_EQ(fields.fields().size(), 1u);
    EXPECT_EQ(fields.text(fields.fields()[0]), text.substr(0, text.size() - 1));
    w.tap(160, 300);
    // Empties the record, so that the comparison after the next tap sees the insert alone.
    w.sent();
    w.tap(220, 320);  // "送信"
    EXPECT_EQ(w.sent(), std::vector<std::string>{
                            RulesWorld::saveText("mails",
                                                 {{"mid", 9},
                                                  {"writer", kAid},
                                                  {"data", text.substr(0, text.size() - 1)},
                                                  {"open", 0},
                                                  {"created", kNow}},
                                                 false, {{"id", ""}})});
    // Answered only after the body was read; the success message depends on this reply.
    w.reply("INSERT");
    w.settle();
    EXPECT_NE(w.message().find("メッセージを送信しました"), std::string::npos);
    EXPECT_EQ(textGroup->numChildren(), 0);
    EXPECT_EQ(statusGroup->numChildren(), 0);
    EXPECT_FALSE(w.networkAlert());
}

TEST(MailForm, CloseRemovesTheFormAndAFailedInsertAlerts) {
    RulesWorld w;  // the desktop simulator with debug on: OK sends the test text
    w.f.game().setting.debug = true;
    auto textGroup = w.f.gm().front_ui()->newGroup();
    auto statusGroup = w.f.gm().front_ui()->newGroup();
    messageSendFunc(w.view, textGroup, statusGroup, 9);
    w.settle();
    w.tap(290, 90);
    EXPECT_EQ(textGroup->numChildren(), 0);
    EXPECT_EQ(statusGroup->numChildren(), 0);
    EXPECT_TRUE(w.f.p().textFields().fields().empty());

    // The same two groups are used again, so closing must leave them fit for another form.
    messageSendFunc(w.view, textGroup, statusGroup, 9);
    w.settle();
    w.tap(160, 300);
    w.tap(220, 320);
    const auto sent = w.sent();
    ASSERT_EQ(sent.size(), 1u);
    // The body carries the text in escaped form, so the expected text is escaped before the
    // search.
    EXPECT_NE(sent[0].find(escape(mailTestText())), std::string::npos);
    w.reply("ERROR: refused");
    w.settle(30);
    EXPECT_TRUE(w.networkAlert());
}

}  // namespace
}  // namespace game
