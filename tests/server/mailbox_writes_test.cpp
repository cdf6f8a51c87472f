// The mailbox's writes and reads: the read mark saved by player and mail
// beside the gift's claim, and the writers' names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "live_server.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

TEST(MailboxWrites, AReadMarkNeverClearsATakenGift) {
    REQUIRE_LIVE_SERVER(s);
    const long long mid = freshAccount();
    const std::string key = "`mid`=" + n(mid) + " AND `mailsid`=31";
    const std::string mark = "mid=" + n(mid) + ";mailsid=31";
    // GROUP_CONCAT joins the flags of every row the player has, so this checks the number of rows
    // too: a second row made by a repeated mark would read "0,0", not "0".
    auto flag = [&] {
        return s->value(kSubex, "SELECT GROUP_CONCAT(`flag`) FROM `newsOpen` WHERE `mid`=?",
                        {Param::ofInteger(mid)});
    };
    // The order matters, since each step works on the row the one before it left. The last mark
    // names no flag and must leave the 1 of the claim alone.
    const struct {
        const char* name;
        std::string values, reply, flags;
    } steps[] = {
        {"the mark of a mail opened first", mark, "INSERT", "0"},
        {"the mark sent again", mark, "UPDATE", "0"},
        {"the gift's claim", mark + ";flag=1", "UPDATE", "1"},
        {"a mark after the claim", mark, "UPDATE", "1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(s->table(kSubex, saveText("newsOpen", key, step.values), mid), step.reply);
        EXPECT_EQ(flag(), step.flags);
    }
    // A claim arriving before the mark makes the row taken.
    const std::string other = "`mid`=" + n(mid) + " AND `mailsid`=32";
    EXPECT_EQ(
        s->table(kSubex, saveText("newsOpen", other, "mid=" + n(mid) + ";mailsid=32;flag=1"), mid),
        "INSERT");
    // The mark finds the row the claim made, so it updates it and adds none.
    EXPECT_EQ(s->table(kSubex, saveText("newsOpen", other, "mid=" + n(mid) + ";mailsid=32"), mid),
              "UPDATE");
    // One flag for each mail, 31 and 32. Both are 1, so the order in which the rows are joined
    // makes no difference.
    EXPECT_EQ(flag(), "1,1");
    s->db(kSubex, "DELETE FROM `newsOpen` WHERE `mid`=?", {Param::ofInteger(mid)});
}

TEST(MailboxWrites, OneWritersName) {
    REQUIRE_LIVE_SERVER(s);
    const long long a = freshAccount();
    s->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?)",
          {Param::ofInteger(a), Param::ofText("筆" + n(a % 100000))});
    // With exceptions off, a reply that is not JSON gives a discarded value, which the is_array()
    // check below reports as a plain failure.
    const auto rows = nlohmann::json::parse(
        s->sql(kMain, "SELECT `id`,`name` FROM `masters` WHERE `id` IN (" + n(a) + ") LIMIT 1"),
        nullptr, false);
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "筆" + n(a % 100000));
    s->db(kMain, "DELETE FROM `masters` WHERE `id`=?", {Param::ofInteger(a)});
}

}  // namespace
}  // namespace tableserver::testing
