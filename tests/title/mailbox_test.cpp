/*
 * Drives a Mailbox against scripted server replies and compares the statements it sends, its
 * unread counts and what it draws. A load asks for three things in turn, the read marks, the mails
 * and the writers' names, and a test has to settle before each reply so that the request it
 * answers is already out. The loaded lists live in the shared play state, while the counts and the
 * load flag live in the box. On top of a load the tests open the list, switch between its two
 * tabs, open single mails and claim gifts, each of which may save a mark back to the server.
 */
#include "screens/title/mailbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/view.h"
#include "rules/rules_world.h"

namespace game {
namespace {

using platform::Json;
using testing::findNamed;
using testing::kAid;
using testing::kNow;
using testing::RulesWorld;
using testing::textsIn;

// The account is a day old and the mails are two hours old, so mails to everyone fall after the
// lower bound on `created` that the load sends.
constexpr std::int64_t kCreated = kNow - 86400;

// Numbers are text, as in the server's rows. A mid of -1 addresses everyone, a writer of 0 is the
// operator, and the gift is a JSON list held as text, empty for none.
Json mailRow(std::int64_t id, std::int64_t mid, std::int64_t writer, const std::string& title,
             const std::string& gift = "") {
    return {{"id", std::to_string(id)},
            {"mid", std::to_string(mid)},
            {"writer", std::to_string(writer)},
            {"title", title},
            {"data", "本文" + std::to_string(id)},
            {"gift", gift},
            {"open", "0"},
            {"created", std::to_string(kNow - 7200)}};
}

// A mark says that the player has opened the mail; flag 1 adds that its gift was taken. The mark's
// own id differs from the mail's (913 for mail 13), so mixing up the two would show.
Json markRow(std::int64_t mailsid, int flag) {
    return {{"id", std::to_string(900 + mailsid)},
            {"mid", std::to_string(kAid)},
            {"mailsid", std::to_string(mailsid)},
            {"flag", std::to_string(flag)}};
}

// The expected save of a mark. Opening a mail sends no flag and claiming its gift sends flag 1, so
// the two saves differ in their text.
std::string markSave(std::int64_t mail, std::optional<int> flag = std::nullopt) {
    FieldList values{{"mid", kAid}, {"mailsid", mail}};
    if (flag) values.emplace_back("flag", *flag);
    return RulesWorld::saveText("newsOpen", values, false, {{"mid", kAid}, {"mailsid", mail}});
}

// The player's mails: 13 from player 7 with gold, 12 from the operator, 11
// from the player; to everyone 21 with diamonds and 20. Marks: 11 and 20.
const char* const kGold = R"([{"type":"gold","qty":500}])";

// The player's own mails come first and those to everyone after them, as in the statement's two
// halves. A later test takes mail 21 from here by its index 3, so the order matters.
Json mailsReply() {
    return Json::array({mailRow(13, kAid, 7, "", kGold), mailRow(12, kAid, 0, "お知らせ"),
                        mailRow(11, kAid, kAid, ""),
                        mailRow(21, -1, 0, "運営より", R"([{"type":"diamond","qty":10}])"),
                        mailRow(20, -1, 0, "古い")});
}

struct MailWorld {
    // The badge starts hidden, so a visible one proves that the box switched it on.
    MailWorld() : box(w.view, *w.f.gm().camera()) {
        w.state().MASTERS->created = kCreated;
        badge = w.f.gm().camera()->newRect(0, 0, 10, 10);
        badge->isVisible = false;
        box.message_aleart = badge;
    }

    // The load answered: the marks, the mails, the writers' names.
    void load(const Json& marks = Json::array({markRow(11, 0), markRow(20, 0)})) {
        ASSERT_TRUE(box.messageLoadFunc());
        w.settle();
        w.reply(marks.empty() ? "NoData" : marks.dump());
        w.settle();
        w.reply(mailsReply().dump());
        w.settle();
        w.reply(R"([{"id":"7","name":"ともだち"}])");
        w.settle();
        // Taking the sent statements empties the record, so a test that follows sees only its own.
        w.sent();
    }
    // Loaded, then the overlay on the player's own tab.
    void openUserTab() {
        load();
        box.newsViewFunc();
        w.settle();
        tap("tab_user");
    }
    platform::ObjectPtr named(const std::string& name) {
        return findNamed(w.f.gm().camera(), name);
    }
    // False for a hidden object and for one that doesn't exist; where the difference matters the
    // tests ask named() instead.
    bool shown(const std::string& name) {
        auto o = named(name);
        return o && o->isVisible;
    }
    void tap(const std::string& name) {
        auto o = named(name);
        ASSERT_TRUE(o) << name;
        // Positions are relative to the parent, so the stage point is the sum up the whole chain.
        // That holds only while no parent is scaled or rotated.
        double x = o->x, y = o->y;
        for (auto* p = o->parent(); p; p = p->parent()) {
            x += p->x;
            y += p->y;
        }
        w.tap(x, y);
    }

    // The world is declared before the box because members are built in this order and the box
    // takes the world's view and camera.
    RulesWorld w;
    Mailbox box;
    std::shared_ptr<platform::Rect> badge;
};

// Each half of the mails statement has its own limit of 50, so many mails to everyone can't push
// out the player's own. Writers are sorted and named once, and ids of 0 or below are dropped: 9,
// 3, 9 gives (3,9) with LIMIT 2, and 0, -2 leaves nobody to ask for, hence no statement.
TEST(MailboxStatements, MailsAndWriterNames) {
    EXPECT_EQ(mailsStatement(5, 1700000000),
              "(SELECT * FROM `mails` WHERE `mid`=5 ORDER BY `id` DESC LIMIT 50) UNION ALL "
              "(SELECT * FROM `mails` WHERE `mid`=-1 AND `open`=0 AND `created`>=1700000000 "
              "ORDER BY `id` DESC LIMIT 50)");
    const struct {
        std::vector<std::int64_t> writers;
        std::optional<std::string> statement;
    } cases[] = {
        {{9, 3, 9}, "SELECT `id`,`name` FROM `masters` WHERE `id` IN (3,9) LIMIT 2"},
        {{0, -1, 4}, "SELECT `id`,`name` FROM `masters` WHERE `id` IN (4) LIMIT 1"},
        {{0, -2}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<MailRecord> mails;
        for (auto w : c.writers) mails.push_back(MailRecord{.writer = w});
        EXPECT_EQ(writerNamesStatement(mails), c.statement);
    }
}

TEST(Mailbox, ALoadSendsMarksMailsAndNamesAndCountsTheUnread) {
    MailWorld m;
    ASSERT_TRUE(m.box.messageLoadFunc());
    m.w.settle();
    const auto marks = m.w.sent();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NE(marks[0].find("newsOpen"), std::string::npos);
    EXPECT_NE(marks[0].find("id DESC"), std::string::npos);
    EXPECT_NE(marks[0].find("1000"), std::string::npos);
    m.w.reply(Json::array({markRow(11, 0), markRow(20, 0)}).dump());
    m.w.settle();
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{mailsStatement(kAid, kCreated)});
    m.w.reply(mailsReply().dump());
    m.w.settle();
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{
                              "SELECT `id`,`name` FROM `masters` WHERE `id` IN (5,7) LIMIT 2"});
    // The mails are in, but the load counts as finished only once the names have been answered.
    EXPECT_FALSE(m.box.mailLoadFlag);
    m.w.reply(R"([{"id":"7","name":"ともだち"}])");
    m.w.settle();
    EXPECT_TRUE(m.box.mailLoadFlag);
    EXPECT_EQ(m.box.mailFlagUser, 2);
    EXPECT_EQ(m.box.mailFlagAdmin, 1);
    EXPECT_TRUE(m.badge->isVisible);
    EXPECT_EQ(m.w.state().MAILS.user.size(), 3u);
    EXPECT_EQ(m.w.state().MAILS.admin.size(), 2u);
    EXPECT_EQ(m.w.state().MESSAGE_NAME.at("7"), "ともだち");

    // Within 30 s the next visit counts from the cache and sends nothing.
    m.w.state().TimeMaster += 29;
    EXPECT_FALSE(m.box.messageLoadFunc());
    m.w.settle();
    EXPECT_TRUE(m.w.sent().empty());
    EXPECT_EQ(m.box.mailFlagUser + m.box.mailFlagAdmin, 3);
}

// Only refused marks raise the alert and leave the load unfinished. "NoData" is a valid answer
// meaning no marks, and after it a refused or empty mail list still ends the load quietly.
TEST(Mailbox, FailedRepliesOfTheLoad) {
    const struct {
        const char* name;
        std::string marks, mails;
        bool alert;
    } cases[] = {
        // Without its marks every gift would look untaken.
        {"marks refused", "MISS: db", "", true},
        {"no marks, mails refused", "NoData", "MISS: db", false},
        {"no marks, no mails", "NoData", "null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailWorld m;
        // Put in beforehand, so that a load which wrongly cleared or replaced the list would show.
        m.w.state().MAILS.admin.push_back(MailRecord{.id = 3, .mid = -1});
        m.box.messageLoadFunc();
        m.w.settle();
        m.w.reply(c.marks);
        m.w.settle();
        // An empty text means that no mails reply is scripted for this case.
        if (!c.mails.empty()) {
            m.w.reply(c.mails);
            m.w.settle();
        }
        EXPECT_EQ(m.w.networkAlert(), c.alert);
        EXPECT_EQ(m.box.mailLoadFlag, !c.alert);
        // The lists stay as they were and nothing is counted.
        EXPECT_EQ(m.w.state().MAILS.admin.size(), 1u);
        EXPECT_EQ(m.box.mailFlagAdmin, 0);
        EXPECT_FALSE(m.badge->isVisible);
    }
}

// The list is asked for while the load is still running: the loading overlay stands in for it, and
// the list appears by itself after the last reply, even when that one is a refusal.
TEST(Mailbox, TheListWaitsForTheLoadThenShowsTheOperatorsTab) {
    MailWorld m;
    m.box.messageLoadFunc();
    m.box.newsViewFunc();
    m.w.settle();
    EXPECT_TRUE(m.w.overlayShown());
    EXPECT_FALSE(m.named("news_list"));
    m.w.reply(Json::array({markRow(11, 0), markRow(20, 0)}).dump());
    m.w.settle();
    m.w.reply(mailsReply().dump());
    m.w.settle();
    m.w.reply("MISS");  // no names: headings without a title stay empty
    m.w.settle(40);
    EXPECT_FALSE(m.w.overlayShown());
    ASSERT_TRUE(m.named("mail_21"));
    EXPECT_TRUE(m.named("mail_20"));
    // Only the open tab's rows are built, so the player's own mails are absent here, not hidden.
    EXPECT_FALSE(m.named("mail_13"));
    EXPECT_TRUE(m.named("Unopened21") && m.named("gift21"));
    EXPECT_FALSE(m.shown("opened21"));
    EXPECT_FALSE(m.named("Unopened20"));
    EXPECT_TRUE(m.shown("opened20"));
    EXPECT_TRUE(m.shown("message_aleart_admin"));
    EXPECT_TRUE(m.shown("message_aleart_user"));

    m.tap("tab_user");
    EXPECT_EQ(m.box.mailsCase, Mailbox::MailTab::user);
    EXPECT_TRUE(m.named("mail_13") && m.named("mail_12") && m.named("mail_11"));
    const std::string texts = textsIn(*m.box.scrollGroup);
    EXPECT_NE(texts.find("お知らせ"), std::string::npos);
    // Mail 13 has no title and its writer's name never came, so no heading is made up for it.
    EXPECT_EQ(texts.find("からのメッセージ"), std::string::npos);
}

// The player's tab counts down from 2 to 0 with mails 13 and 12, while the home's badge covers
// both tabs and goes out only after the operator's mail 21.
TEST(Mailbox, OpeningMarksReadOnceAndTheBadgesGoWithTheLastUnread) {
    MailWorld m;
    m.openUserTab();

    m.tap("mail_13");
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{markSave(13)});
    m.w.reply("INSERT");
    // The list is hidden while a mail is open, not removed; going back shows the same list again.
    EXPECT_FALSE(m.named("news_list")->isVisible);
    EXPECT_NE(textsIn(*m.box.scrollGroup).find("本文13"), std::string::npos);
    // Without a title the heading is formed from the writer's name.
    EXPECT_NE(textsIn(*m.box.newsViewGroup).find("ともだちからのメッセージ"), std::string::npos);
    EXPECT_TRUE(m.shown("button_gift_get"));
    EXPECT_EQ(m.box.mailFlagUser, 1);
    EXPECT_TRUE(m.shown("message_aleart_user"));
    m.tap("mail_back");
    EXPECT_TRUE(m.named("news_list")->isVisible);
    EXPECT_FALSE(m.named("Unopened13"));
    EXPECT_TRUE(m.shown("opened13"));

    m.tap("mail_12");
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{markSave(12)});
    m.w.reply("INSERT");
    m.tap("mail_back");
    EXPECT_EQ(m.box.mailFlagUser, 0);
    EXPECT_FALSE(m.shown("message_aleart_user"));
    EXPECT_TRUE(m.badge->isVisible);  // the operator's tab still has one

    m.tap("mail_13");  // a second time: nothing saved, nothing counted
    EXPECT_TRUE(m.w.sent().empty());
    m.tap("mail_back");
    EXPECT_EQ(m.box.mailFlagUser, 0);

    m.tap("tab_admin");
    m.tap("mail_21");
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{markSave(21)});
    m.w.reply("UPDATE");  // a mark already there
    m.w.settle();
    EXPECT_FALSE(m.badge->isVisible);
    EXPECT_FALSE(m.w.networkAlert());
}

// Mail 13 comes from player 7, 12 from the operator and 11 from the player himself, so only the
// first has somebody else to answer.
TEST(Mailbox, AReplyButtonOnlyForAnotherPlayersMail) {
    const struct {
        const char* row;
        bool reply;
    } cases[] = {{"mail_13", true}, {"mail_12", false}, {"mail_11", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MailWorld m;
        m.openUserTab();
        m.tap(c.row);
        EXPECT_EQ(m.named("button_reply") != nullptr, c.reply);
        if (!c.reply) continue;
        m.tap("button_reply");
        EXPECT_EQ(m.w.f.p().textFields().fields().size(), 1u);
    }
}

// The order is the rule here: the claim is saved with flag 1, and the player's totals go out only
// after its reply. A run that breaks off in between can then not pay the same gift twice.
TEST(Mailbox, AGiftIsClaimedBeforeItIsPaidAndOnlyOnce) {
    MailWorld m;
    m.openUserTab();
    m.tap("mail_13");
    m.w.sent();
    m.w.reply("INSERT");
    m.w.settle();
    m.tap("button_gift_get");
    m.tap("button_gift_get");  // the second tap claims nothing
    // No reply has come yet, so the second tap is held off by the box itself and not by a stored
    // mark.
    EXPECT_EQ(m.w.sent(), std::vector<std::string>{markSave(13, 1)});
    m.w.reply("INSERT");
    m.w.settle();
    // The 500 of the gift are already inside the saved gold of 600: the save carries totals, not
    // differences.
    EXPECT_EQ(m.w.sent(),
              std::vector<std::string>{RulesWorld::saveText(
                  "players", {{"gold", 600}, {"diamond", 100}, {"pt", 0}, {"unitindex", 41}})});
    m.w.reply("UPDATE");
    EXPECT_EQ(m.w.message(), "プレゼントを受け取りました\nGold 500");
    EXPECT_FALSE(m.w.overlayShown());
    EXPECT_EQ(m.w.state().NEWS_OPEN->at("13").flag, 1);
    EXPECT_FALSE(m.named("gift13"));
    EXPECT_TRUE(m.shown("giftopen13"));
    EXPECT_FALSE(m.named("mail_back"));  // the mail view closed
}

// A load fetches a limited number of marks. When that limit is reached, a mail without a mark in
// the cache may still have an older one on the server, so opening it asks first; otherwise a gift
// already taken could be offered again.
TEST(Mailbox, BeyondTheLoadedMarksTheServerIsAskedBeforeAnything) {
    const struct {
        const char* name;
        std::string reply;
        bool saved, giftButton;
    } cases[] = {
        {"an old mark with its gift taken", markRow(21, 1).dump(), false, false},
        {"no mark", "NoData", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailWorld m;
        PlayState& s = m.w.state();
        s.NEWS_OPEN.emplace();
        // The cache is filled up to the limit with marks from 5000 on, none of which belongs to
        // mail 21.
        for (int i = 0; i < Mailbox::kMarksLimit; ++i)
            (*s.NEWS_OPEN)[std::to_string(5000 + i)] = MailOpenRecord{};
        s.MAILS.admin.push_back(parseRow<MailRecord>(mailsReply()[3]).value());
        // A load time of now makes the next call count from the cache and send nothing.
        s.MESSAGE_LOAD = s.TimeMaster;
        EXPECT_FALSE(m.box.messageLoadFunc());
        // Until the server is asked the mail counts as unread, even in the case where an old mark
        // exists.
        EXPECT_EQ(m.box.mailFlagAdmin, 1);
        m.box.newsViewFunc();
        m.w.settle();
        m.tap("mail_21");
        const auto sent = m.w.sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find("mailsid"), std::string::npos);
        EXPECT_NE(sent[0].find("first"), std::string::npos);
        m.w.reply(c.reply);
        m.w.settle();
        // A mark found on the server is not saved again; without one the usual save follows.
        // Either way the mail stops counting as unread.
        EXPECT_EQ(m.w.sent() == std::vector<std::string>{markSave(21)}, c.saved);
        EXPECT_EQ(m.shown("button_gift_get"), c.giftButton);
        EXPECT_EQ(m.box.mailFlagAdmin, 0);
        EXPECT_FALSE(m.badge->isVisible);
    }
}

}  // namespace
}  // namespace game
