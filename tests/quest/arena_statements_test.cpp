// The arena's opponent search as the game builds it, on the server's list and against the
// reference server: who is met by class and level, who never is, and the opponent's party and
// units. Other tests write masters rows too, so the checks look at this test's rows and at
// what every returned row must satisfy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "live_server.h"
#include "screens/quest/arena_rules.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;

// The server holds a list of statement shapes it accepts. Each statement the arena can build is
// compiled with the server's own parser and looked up there, so a change to the wording in the
// rules fails here before it is refused in play.
TEST(ArenaStatements, AreListedWithAndWithoutBoundAndExclusions) {
    const tableserver::ShapeList shapes(tableserver::clientStatements());
    tableserver::PermissiveResolver names;
    std::vector<std::string> statements;
    // Classes 1 and 4 add the upper level bound, 5 and 100 leave it out. The exclusion lists of 0,
    // 1, 2 and 10 ids vary the number of ranges, with ids on both sides of the player's own 7.
    for (std::int64_t cls : {1, 4, 5, 100}) {
        for (const auto& met : std::vector<std::vector<std::int64_t>>{
                 {}, {3}, {3, 9}, {3, 9, 11, 12, 13, 14, 15, 16, 17, 18}}) {
            const arena::OpponentQuery q{cls, 7, met};
            statements.push_back(arena::candidateTopStatement(q));
            statements.push_back(arena::opponentStatement(q, 42));
        }
    }
    statements.push_back(arena::partyStatement(8));
    // Dereferenced without a check because both parties have at least one filled slot; an empty
    // party gives no statement.
    statements.push_back(*arena::unitsStatement(8, PartySlots::fromText("1,2,3,4,5")));
    statements.push_back(*arena::unitsStatement(8, PartySlots::fromText("0,0,3,0,0")));
    for (const auto& sql : statements) {
        std::string error;
        const auto compiled = tableserver::compileStatement(sql, names, error);
        ASSERT_TRUE(compiled) << sql << ": " << error;
        const auto* accepted = shapes.find(compiled->shape);
        ASSERT_TRUE(accepted) << sql;
        // A known shape is not enough: the number of repeated parts must also stay within the
        // limit of its entry.
        EXPECT_LE(compiled->repeats, accepted->maxRepeats) << sql;
    }
}

struct Player {
    std::int64_t id, cls, lv;
};

// Each test adds its own masters with add(), which notes their ids in `made`. That list serves
// twice: met() uses it to pick this test's rows out of a shared table, and TearDown() to delete
// them.
class ArenaSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << "database not running: " << reason;
    }
    void TearDown() override {
        // `made` is empty if SetUp skipped the test, so neither loop touches the null `live`. The
        // table name is joined into the text because a placeholder can stand for a value but not
        // for a name.
        for (const auto id : made)
            for (const char* table : {"masters", "parties"})
                live->db(kMain, std::string("DELETE FROM `") + table + "` WHERE `id`=?",
                         {Param::ofInteger(id)});
        for (const auto id : made)
            live->db(kMain, "DELETE FROM `units` WHERE `mid`=?", {Param::ofInteger(id)});
    }
    // Every master gets partyno 2, so its party belongs in `data2`.
    std::int64_t add(std::int64_t cls, std::int64_t lv) {
        const std::int64_t id = freshId();
        live->db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`class`,`partyno`,`modified`,`created`) "
                 "VALUES (?,?,?,?,2,0,0)",
                 {Param::ofInteger(id), Param::ofText("a" + std::to_string(id)),
                  Param::ofInteger(lv), Param::ofInteger(cls)});
        made.push_back(id);
        return id;
    }
    nlohmann::json rows(const std::string& sql) {
        const std::string reply = live->sql(kMain, sql);
        // The server answers "null" when no row matches. An empty array lets callers loop over it
        // and ask its size as usual.
        if (reply == "null") return nlohmann::json::array();
        return nlohmann::json::parse(reply);
    }
    // Every candidate from the pivot on, of this test's rows, after checking every row returned.
    std::set<std::int64_t> met(const arena::OpponentQuery& q, std::int64_t pivot) {
        std::set<std::int64_t> mine, out;
        mine.insert(made.begin(), made.end());
        const std::set<std::int64_t> excluded(q.excluded.begin(), q.excluded.end());
        for (const auto& r : rows(arena::opponentStatement(q, pivot))) {
            // Column values arrive as text, hence the conversion.
            const std::int64_t id = std::stoll(r["id"].get<std::string>());
            const std::int64_t lv = std::stoll(r["lv"].get<std::string>());
            EXPECT_GE(lv, 5);
            if (q.arenaClass < 5) {
                // The same bound as in the statement, worked out anew: class 2 allows up to level
                // 11.
                EXPECT_LE(lv, 9 + q.arenaClass);
            }
            EXPECT_NE(id, q.aid);
            EXPECT_FALSE(excluded.count(id)) << id;
            EXPECT_GE(id, pivot);
            EXPECT_TRUE(r.contains("name") && r.contains("partyno"));
            if (mine.count(id)) out.insert(id);
        }
        return out;
    }
    LiveServer* live = nullptr;
    std::vector<std::int64_t> made;
};

TEST_F(ArenaSearch, MeetsTheClassWithinItsLevelsAndNeverThoseExcluded) {
    // The player fits the search by class and level, so nothing but the exclusion of the own id
    // keeps this row out.
    const std::int64_t me = add(2, 8);
    // l5 and l11 sit on the bounds of class 2, l4 and l12 just outside. `other` fits by level but
    // not by class, and the last two fit in both but are excluded.
    const std::int64_t l4 = add(2, 4), l5 = add(2, 5), l11 = add(2, 11), l12 = add(2, 12),
                       other = add(3, 8), met12 = add(2, 9), met40 = add(2, 10);
    // Starts the search at this test's smallest id, which leaves out older rows with smaller ids.
    const std::int64_t first = *std::min_element(made.begin(), made.end());
    EXPECT_EQ(met({2, me, {met12, met40}}, first), (std::set<std::int64_t>{l5, l11}));
    (void)l4, (void)l12, (void)other;
    // The largest candidate always passes its own pivot.
    const auto top = rows(arena::candidateTopStatement({2, me, {met12, met40}}));
    ASSERT_EQ(top.size(), 1u);
    // Not an equality, since another test may have left a class 2 row with a larger id.
    EXPECT_GE(std::stoll(top[0]["id"].get<std::string>()), l11);

    const std::int64_t me7 = add(7, 40);
    // Class 7 has no upper level, so 90 is met, while level 4 is still too low.
    const std::int64_t s5 = add(7, 5), s90 = add(7, 90), s4 = add(7, 4);
    (void)s4;
    EXPECT_EQ(met({7, me7, {}}, first), (std::set<std::int64_t>{s5, s90}));
    // From a pivot between them only the later one is left.
    EXPECT_EQ(met({7, me7, {}}, s5 + 1), (std::set<std::int64_t>{s90}));
}

TEST_F(ArenaSearch, ReadsTheOpponentsPartyAndItsUnits) {
    const std::int64_t foe = add(3, 20);
    // The party goes into `data2` to match partyno 2, and `data1` is filled with empty slots.
    live->db(kMain, "INSERT INTO `parties` (`id`,`data1`,`data2`) VALUES (?,'0,0,0,0,0',?)",
             {Param::ofInteger(foe), Param::ofText("0,2,5,0,0")});
    // Unit 6 belongs to the opponent but not to the party, so it must not be read. The level
    // repeats the index, which makes each row easy to recognise in the result.
    for (int index : {2, 5, 6})
        live->db(
            kMain,
            "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL,?,?,13,?,0)",
            {Param::ofInteger(foe), Param::ofInteger(index), Param::ofInteger(index)});
    const auto party = rows(arena::partyStatement(foe));
    ASSERT_EQ(party.size(), 1u);
    const PartySlots slots = PartySlots::fromText(party[0]["data2"].get<std::string>());
    const auto units = rows(*arena::unitsStatement(foe, slots));
    const auto enemy = arena::enemyPartyOf(units, slots);
    EXPECT_EQ(enemy.units.size(), 2u);
    // Index 2 stands in the second slot and index 5 in the third.
    EXPECT_EQ(enemy.units["2"]["key"], 2);
    EXPECT_EQ(enemy.units["5"]["key"], 3);
    EXPECT_EQ(enemy.units["5"]["lv"], "5");
    // An id without a party row gives the "null" reply, read here as no rows.
    EXPECT_TRUE(rows(arena::partyStatement(freshId())).empty());
}

}  // namespace
}  // namespace game
