// Requests the server refuses: each gets a clear reply and leaves the
// player's rows as they were.
#include <gtest/gtest.h>

#include "form_codec.h"
#include "live_server.h"

namespace tableserver::testing {
namespace {

std::string n(long long v) {
    return std::to_string(v);
}

// A player with a profile, units and friends, to see whether a refused
// request touched them.
class Victim {
  public:
    explicit Victim(LiveServer* s) : s_(s), id_(freshAccount()) {
        s_->db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`) VALUES (?,?,7)",
               {Param::ofInteger(id_), Param::ofText("victim" + n(id_))});
        s_->db(kMain, "INSERT INTO `players` (`id`,`gold`,`diamond`) VALUES (?,100,5)",
               {Param::ofInteger(id_)});
        s_->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`) VALUES (?,1,13),(?,2,40)",
               {Param::ofInteger(id_), Param::ofInteger(id_)});
        s_->db(kMain, "UPDATE `ids` SET `oudid`=?, `pass`='' WHERE `id`=?",
               {Param::ofText("DEV-" + n(id_)), Param::ofInteger(id_)});
    }
    ~Victim() {
        std::vector<Param> me = {Param::ofInteger(id_)};
        s_->db(kMain, "DELETE FROM `masters` WHERE `id`=?", me);
        s_->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
        s_->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        s_->db(kMain, "DELETE FROM `ids` WHERE `id`=?", me);
    }
    std::string id() const { return n(id_); }
    // Everything of the player, as one text.
    std::string snapshot() {
        std::vector<Param> me = {Param::ofInteger(id_)};
        std::string out;
        for (const char* q :
             {"SELECT CONCAT_WS(',', `name`, `lv`) FROM `masters` WHERE `id`=?",
              "SELECT CONCAT_WS(',', `gold`, `diamond`) FROM `players` WHERE `id`=?",
              "SELECT COUNT(*) FROM `units` WHERE `mid`=?",
              "SELECT CONCAT_WS(',', `oudid`, `pass`) FROM `ids` WHERE `id`=?"}) {
            out += s_->value(kMain, q, me).value_or("<none>") + ";";
        }
        return out;
    }

  private:
    LiveServer* s_;
    long long id_;
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(Refusal, TableEndpointRequestsOutsideTheGrammar) {
    REQUIRE_LIVE_SERVER(s);
    Victim v(s);
    std::string me = v.id();
    std::string before = v.snapshot();
    const std::string cases[] = {
        // A where fragment with a statement after it.
        loadText("masters", "first", "`id`=" + me + "; DELETE FROM `units` WHERE `mid`=" + me),
        loadText("masters", "all", "`id`=" + me + " OR 1=1", "100"),
        loadText("masters", "first", "`id`=" + me + " UNION SELECT * FROM `ids`"),
        loadText("masters", "first", "`name` LIKE 'x' OR `id`=" + me + " -- "),
        // A UNION in order.
        loadText("masters", "all", "`id`=" + me, "1", "0", "id ASC UNION SELECT * FROM `ids`"),
        loadText("masters", "all", "`id`=" + me, "1", "0", "(SELECT SLEEP(3))"),
        loadText("masters", "all", "`id`=" + me, "1; DELETE FROM `units`", "0"),
        loadText("masters", "all", "`id`=" + me, "1", "0 UNION SELECT 1"),
        // Unknown tables and columns.
        loadText("nosuch", "first", ""),
        loadText("masters` WHERE 1; --", "first", ""),
        loadText("masters", "first", "`pass`=1"),
        loadText("masters", "all", "", "1", "0", "pass ASC"),
        saveText("masters", "`id`=" + me, "lv=99;nosuch=1"),
        saveText("masters", "`nosuch`=" + me, "lv=99"),
        saveText("nosuch", "`id`=" + me, "lv=99"),
        // Saves whose values do not fit, and malformed saves.
        saveText("players", "`id`=" + me, "gold=1;diamond=lots"),
        saveText("players", "`id`=" + me, "gold=1;gold=2"),
        saveText("players", "`id`=" + me + " OR 1=1", "gold=0"),
        saveText("players", "`id`=1 OR `id`=" + me, "gold=0"),
        saveText("players", "", "gold=0"),
        saveText("masters", "`id`=" + me, "lv=1", false, "123"),
        // An update of the device binding needs the transfer password.
        saveText("ids", "`id`=" + me, "oudid=THIEF"),
        // Not a request at all.
        "DELETE FROM `units`",
        "type@first&findCase@load&table@masters",
    };
    // From the victim's own device: the grammar refuses them, not the identity.
    for (const auto& text : cases) {
        std::string reply = s->table(kMain, text, std::stoll(me));
        EXPECT_NE(reply, "INSERT") << text;
        EXPECT_NE(reply, "UPDATE") << text;
        EXPECT_TRUE(startsWith(reply, "ERROR:") || reply == "REFUSED") << text << " -> " << reply;
        EXPECT_EQ(v.snapshot(), before) << text;
    }
}

TEST(Refusal, SqlEndpointRunsOnlyListedShapes) {
    REQUIRE_LIVE_SERVER(s);
    Victim v(s);
    std::string me = v.id();
    std::string before = v.snapshot();
    const std::string cases[] = {
        // Shapes that are not on the list.
        "SELECT * FROM `ids`",
        "SELECT `pass` FROM `ids` WHERE `id`=" + me + " LIMIT 1",
        "DELETE FROM `units` WHERE `mid`=" + me,
        "DELETE FROM `units` WHERE `mid`>0 AND `index`>0",
        "UPDATE `players` SET `diamond`=9999999 WHERE `id`=" + me,
        "SELECT * FROM `units` WHERE `mid`=" + me + " UNION SELECT * FROM `units` LIMIT 0,999",
        "SELECT * FROM `units` WHERE `mid`=" + me + " OR `mid`>0 LIMIT 0,999",
        "SELECT `name` FROM `masters` WHERE `id`=" + me,
        // Two statements in one, comments, other statements.
        "SELECT * FROM `units` WHERE `mid`=" + me +
            " LIMIT 0,999; DELETE FROM `units` WHERE `mid`=" + me,
        "SELECT `name` FROM `masters` WHERE `id`=" + me + " LIMIT 1 -- x",
        "DROP TABLE `units`",
        "TRUNCATE `units`",
        "SET GLOBAL max_connections=1",
        "SELECT SLEEP(10)",
        // A listed shape on a table this server does not have.
        "SELECT * FROM `quests` WHERE `mid`=" + me + " LIMIT 0,9999",
        "",
    };
    for (const auto& statement : cases) {
        std::string reply = s->sql(kMain, statement, std::stoll(me));
        EXPECT_NE(reply.find("MISS"), std::string::npos) << statement << " -> " << reply;
        EXPECT_EQ(v.snapshot(), before) << statement;
    }
    // Without the "sql=" field, and the same through the game's escape.
    EXPECT_NE(s->post(kMain, "/gameapi/dbiosql.php", "DELETE FROM `units`").find("MISS"),
              std::string::npos);
    EXPECT_NE(s->sql(kMain, formEscape("DELETE FROM `units` WHERE `mid`=" + me)).find("MISS"),
              std::string::npos);
    EXPECT_EQ(v.snapshot(), before);
    bool logged = false;
    for (const auto& line : s->logLines()) logged |= line.find("sql refused") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(Refusal, AValueThatIsTooLongChangesNothing) {
    REQUIRE_LIVE_SERVER(s);
    Victim v(s);
    std::string before = v.snapshot();
    std::string reply = s->table(kMain,
                                 saveText("masters", "`id`=" + v.id(),
                                          "lv=9;name=" + formEscape(std::string(300, 'x')), true),
                                 std::stoll(v.id()));
    EXPECT_TRUE(startsWith(reply, "ERROR:")) << reply;
    EXPECT_EQ(v.snapshot(), before);
}

}  // namespace
}  // namespace tableserver::testing
