// The mailbox of a headless game against the reference server on a real
// MariaDB: a gift whose payment breaks after its claim is paid once, by the
// next start's resume, and shows as taken afterwards.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "breaking_transport.h"
#include "core/paid_chain.h"
#include "live_game.h"
#include "live_server.h"
#include "screens/title/mailbox.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;
using testing::BreakingTransport;
using testing::findNamed;

// Follows one gift through opening, a broken claim, the resume and a reload, comparing the game's
// memory with rows read straight from the database at each stage.
TEST(MailboxServer, AGiftBrokenAfterItsClaimIsPaidOnceByTheResume) {
    std::string reason;
    LiveServer* live = LiveServer::get(reason);
    if (!live) GTEST_SKIP() << "database not running: " << reason;
    const std::int64_t aid = freshAccount();
    const std::vector<Param> me = {Param::ofInteger(aid)};
    // The 1000 gold here is the baseline: with the gift of 500 below, one payment gives 1500 and a
    // double one would give 2000.
    live->db(kMain,
             "INSERT INTO `players` (`id`,`gold`,`diamond`,`pt`,`unit`,`unitindex`) "
             "VALUES (?,1000,0,0,50,1)",
             me);
    // One `now` dates everything, so the order is fixed: master record an hour back, mail a minute
    // back, game clock at `now`.
    const std::int64_t now = std::time(nullptr);
    live->db(kSubex,
             "INSERT INTO `mails` (`mid`,`writer`,`title`,`data`,`gift`,`open`,`created`) "
             "VALUES (?,0,'贈り物','どうぞ','[{\"type\":\"gold\",\"qty\":500}]',0,?)",
             {Param::ofInteger(aid), Param::ofInteger(now - 60)});
    // The database assigns the id, and the names of the mail's screen objects are built from it.
    // The account is fresh and has this one mail, so the query needs no further condition.
    const std::string mailId =
        live->value(kSubex, "SELECT `id` FROM `mails` WHERE `mid`=?", me).value_or("");
    ASSERT_FALSE(mailId.empty());

    testsupport::TempDir docs{"mailbox-server"};
    auto transport = std::make_unique<BreakingTransport>();
    // Taken before the move: the platform owns the transport from then on, and the test still has
    // to switch its faults on and off.
    BreakingTransport& net = *transport;
    testing::LiveGame g = testing::startLiveGame(*live, docs.path(), std::move(transport));
    ASSERT_TRUE(g.view);
    Game& game = *g.game;
    PlayState& s = game.state;
    s.AID = aid;
    game.httpClient.setDevice(tableserver::testing::deviceOf(aid));
    s.TimeMaster = now;
    MasterRecord master;
    master.created = now - 3600;
    s.MASTERS = master;
    // Nothing here loads the player from the server, so the record in memory has to repeat the
    // values inserted above.
    PlayerRecord player;
    player.id = std::to_string(aid);
    player.gold = 1000;
    player.unit = 50;
    player.unitindex = 1;
    s.PLAYERS = player;

    View* view = g.view;
    auto box = std::make_unique<Mailbox>(*view, *game.gm().camera());
    // An object's position is relative to its parent, so the offsets up the chain are added to get
    // the point to tap. A missing name returns false, which lets the caller's ASSERT_TRUE stop
    // there.
    auto tap = [&](const std::string& name) {
        auto o = findNamed(game.gm().camera(), name);
        if (!o) return false;
        double x = o->x, y = o->y;
        for (auto* p = o->parent(); p; p = p->parent()) {
            x += p->x;
            y += p->y;
        }
        g.platform->injectTap(x, y);
        g.platform->stepFrames(20);
        return true;
    };
    // "(none)" stands for a query that returned no value, so a row not yet written can't be
    // mistaken for a flag of 0.
    auto cell = [&](tableserver::testing::Server server, const std::string& sql) {
        return live->value(server, sql, me).value_or("(none)");
    };
    // Captures `box` by reference, so the same steps serve the second Mailbox made further down.
    // It returns void because the ASSERT_ macros need that of the function they are in.
    auto openMail = [&] {
        box->messageLoadFunc();
        ASSERT_TRUE(testing::stepUntil(*g.platform, [&] { return box->mailLoadFlag; }));
        box->newsViewFunc();
        g.platform->stepFrames(5);
        ASSERT_TRUE(tap("tab_user"));
        ASSERT_TRUE(tap("mail_" + mailId));
    };

    openMail();
    EXPECT_EQ(box->mailFlagUser, 0);
    // Opening the mail leaves a row with flag 0, written over the network. Waiting for it here
    // keeps that write clear of the fault set up next.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return cell(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?") == "0";
    }));
    // Only requests that mention `players` break, so the claim in `newsOpen` goes through and the
    // payment after it does not.
    net.breaks = [](const std::string& body) { return body.find("players") != std::string::npos; };
    ASSERT_TRUE(tap("button_gift_get"));
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] { return game.ui.ALERT.any(); }));
    // Shows that the alert came after the transport really broke a request.
    EXPECT_GT(net.broken, 0);
    // Marked taken, not paid yet; the journal holds the rest.
    EXPECT_EQ(cell(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?"), "1");
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?"), "1000");
    EXPECT_EQ(game.paidChains.journaled(), 1u);

    // The alert's button leads to the title, where the next start resumes:
    // the rest is paid once.
    box.reset();
    // The mailbox was built on the view that this answer replaces, which is why it is released
    // first.
    ASSERT_TRUE(g.platform->alerts().answer(1));
    // The name alone is not enough: the scene manager must also have finished the change before
    // the new view is used.
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] {
        return game.gm().nowView() && game.gm().nowView()->viewName() == "mode_title" &&
               !game.gm().busy();
    }));
    view = game.gm().nowView();
    // The fault must be gone before the resume, or the journaled payment would break again.
    net.breaks = nullptr;
    std::optional<ResumeReport> report;
    game.paidChains.resume([&](const ResumeReport& r) { report = r; });
    ASSERT_TRUE(testing::stepUntil(*g.platform, [&] { return report.has_value(); }));
    EXPECT_EQ(report->finished, 1);
    EXPECT_EQ(game.paidChains.journaled(), 0u);
    // 1000 + 500: the payment that failed earlier has now landed, once.
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?"), "1500");

    // Loaded again, the mail shows its gift taken and offers nothing.
    s.MESSAGE_LOAD = 0;
    // With the flags in memory dropped, the 1 checked below has to come from the server's row.
    s.NEWS_OPEN.reset();
    box = std::make_unique<Mailbox>(*view, *game.gm().camera());
    openMail();
    EXPECT_EQ(s.NEWS_OPEN->at(mailId).flag, 1);
    auto gift = findNamed(game.gm().camera(), "button_gift_get");
    ASSERT_TRUE(gift);
    // The button still exists after the reload and is only hidden, so finding it proves nothing by
    // itself; its visibility is what counts.
    EXPECT_FALSE(gift->isVisible);
    EXPECT_TRUE(findNamed(game.gm().camera(), "giftopen" + mailId)->isVisible);
    // Claiming and reopening reused the row from the first opening instead of adding another.
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=?"), "1");
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?"), "1500");

    box.reset();
    // The game goes before the rows do, so it can't write new ones after the cleanup.
    g.game.reset();
    live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
    live->db(kSubex, "DELETE FROM `mails` WHERE `mid`=?", me);
    live->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", me);
}

}  // namespace
}  // namespace game
