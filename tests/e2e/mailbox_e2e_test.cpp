// The mailbox end to end: the game under its driver against a tableserver on
// the test database; mails put into the database are listed, opened and
// paid, and the player's row and the read marks read back.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {
namespace {

// Seeds a player with two unread mails, one from writer 0 carrying a gift and one from another
// account, then leaves the game on a plain screen with its data loaded. Actions go in through the
// driver. Results are read from its state, from the object names in its scene and from the
// database rows.
class MailboxE2E : public LiveE2E {
  protected:
    void prepare() override {
        friendId = otherAccount();
        const Param me = Param::ofInteger(aid);
        const std::int64_t now = std::time(nullptr);
        // The player starts with 1000 gold and 20 diamonds, the base for every amount the test
        // expects later. The master row is dated an hour back, so the account is older than both
        // mails.
        seedPlayer(*live, aid,
                   {.master = masterColumns("郵" + std::to_string(aid % 100000), 5, 13, 1,
                                            {{"created", number(now - 3600)}}),
                    .player = {{"gold", number(1000)},
                               {"diamond", number(20)},
                               {"unit", number(50)},
                               {"unitindex", number(1)}},
                    .party = "0,0,0,0,0"});
        // The second account gets only a master row, which gives the sender a name to look up.
        // Since it comes from otherAccount, TearDown removes its rows too.
        insertRow(*live, kMain, "masters",
                  {{"id", number(friendId)},
                   {"name", Param::ofText("友" + std::to_string(friendId % 100000))}});
        live->db(kSubex,
                 "INSERT INTO `mails` (`mid`,`writer`,`title`,`data`,`gift`,`open`,`created`) "
                 "VALUES (?,0,'贈り物','どうぞ','[{\"type\":\"gold\",\"qty\":500},"
                 "{\"type\":\"diamond\",\"qty\":3}]',0,?),(?,?,'','こんにちは','',0,?)",
                 {me, Param::ofInteger(now - 120), me, Param::ofInteger(friendId),
                  Param::ofInteger(now - 60)});
        // Both mails belong to this player and go in with one INSERT, gift first, so the lower id
        // is the gift mail and the higher one the friend's.
        giftMail = cell(kSubex, "SELECT MIN(`id`) FROM `mails` WHERE `mid`=?");
        friendMail = cell(kSubex, "SELECT MAX(`id`) FROM `mails` WHERE `mid`=?");
        ASSERT_NO_FATAL_FAILURE(startAsPlayer(tableserver::testing::deviceOf(aid)));
        // The screen is requested only after the player's loads have finished and the server time
        // is known.
        settle([&] {
            const auto a = game->send("player");
            return a && (*a)["player"]["loading"] == 0 && (*a)["player"]["masters"].get<bool>() &&
                   (*a)["player"]["appMasters"].get<bool>() &&
                   (*a)["player"]["players"].get<bool>() && state()["TimeMaster"] > 0;
        });
        ASSERT_GT(state()["TimeMaster"].get<std::int64_t>(), 0) << game->log();
        // A plain screen that stays: the mailbox is opened over it.
        ASSERT_TRUE(game->send("view mode_etc_option"));
        settle([&] { return state()["view"] == "mode_etc_option"; });
        ASSERT_EQ(state()["view"], "mode_etc_option");
    }
    Json state() {
        const auto a = game->send("state");
        return a ? (*a)["state"] : Json::object();
    }
    bool has(const std::string& name) {
        const auto scene = game->send("scene");
        return scene && find((*scene)["scene"], name).has_value();
    }
    void tap(const std::string& name) { ASSERT_TRUE(game->tapNamed(name)) << name; }
    // A return from here does not prove the condition, so the tests check again what they depend
    // on.
    void settle(const std::function<bool()>& done) { game->settle(done); }

    std::int64_t friendId = 0;
    // Kept as text because the ids are joined onto scene names such as "mail_" and "Unopened".
    std::string giftMail, friendMail;
};

TEST_F(MailboxE2E, MailsAreListedOpenedAndTheGiftPaidOnce) {
    ASSERT_TRUE(game->send("mailbox").value_or(Json())["ok"].get<bool>());
    // Loaded once the list stands and the loading overlay has gone.
    settle([&] { return has("news_list") && !state()["loading"]["shown"].get<bool>(); });
    const Json s = state();
    ASSERT_EQ(s["MAILS"]["user"].size(), 2u) << game->log();
    // Names are keyed by the writer's number as a string, and this one must match the seeded
    // master row.
    EXPECT_EQ(s["MESSAGE_NAME"][std::to_string(friendId)],
              "友" + std::to_string(friendId % 100000));

    tap("tab_user");
    settle([&] { return has("mail_" + giftMail); });
    ASSERT_TRUE(has("mail_" + friendMail));
    EXPECT_TRUE(has("Unopened" + giftMail));
    tap("mail_" + giftMail);
    // Opening the mail writes its read row with flag 0; taking the gift later turns the flag to 1.
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?"), "0");
    EXPECT_FALSE(has("button_reply"));  // the operator's mail

    tap("button_gift_get");
    // 1000 gold plus the mail's 500 gives 1500, and 20 diamonds plus 3 gives 23. Only the gold is
    // waited for, so the diamonds and the flag must be stored by the time it shows.
    settle([&] { return cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?") == "1500"; });
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?"), "23");
    EXPECT_EQ(cell(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?"), "1");
    // The log row gets its own wait, as it may arrive after the payment. The single row covers the
    // diamonds: 3 added, 23 afterwards.
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?") == "1"; });
    EXPECT_EQ(cell(kSubex, "SELECT CONCAT(`qty`,',',`after`,',',`case`) FROM `logs` WHERE `mid`=?"),
              "3,23,11");
    game->send("step 30");
    EXPECT_TRUE(has("giftopen" + giftMail));
    EXPECT_FALSE(has("gift" + giftMail));

    // The window of the gift closed by a touch, the other player's mail can be answered.
    game->send("tap 160 450");
    game->send("step 40");
    tap("mail_" + friendMail);
    settle([&] { return has("button_reply"); });
    EXPECT_TRUE(has("button_reply"));
    // The read mark is saved beside the window, not before it.
    settle([&] { return cell(kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=?") == "2"; });
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `newsOpen` WHERE `mid`=?"), "2");
    // Still 1500 after the second mail is opened, so the gift's gold was not added again.
    EXPECT_EQ(cell(kMain, "SELECT `gold` FROM `players` WHERE `id`=?"), "1500");
    EXPECT_FALSE(state()["ALERT"].get<bool>());
}

}  // namespace
}  // namespace e2e
