// Every statement the game builds for the SQL endpoint, in each of its forms and at the largest
// list it sends, is one the server's list takes. A builder changed without its shape shows here
// before a player's request is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rows/area_row.h"
#include "core/rows/book_row.h"
#include "core/rows/bulletin_row.h"
#include "core/rows/code_use_row.h"
#include "core/rows/friend_row.h"
#include "core/rows/iap_row.h"
#include "core/rows/loadfile_row.h"
#include "core/rows/mail_row.h"
#include "core/rows/master_row.h"
#include "core/rows/party_row.h"
#include "core/rows/player_row.h"
#include "core/rows/quest_row.h"
#include "core/rows/raid_score_row.h"
#include "core/rows/unit_row.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

// Gives n numbers in a row beginning at from: count(3, 11) is 11, 12, 13, and count(0) is empty.
// Being all different, they stand for lists of distinct ids.
std::vector<std::int64_t> count(std::size_t n, std::int64_t from = 1) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(from + static_cast<std::int64_t>(i));
    return out;
}

// The indices run up from 41, so no two rows of a large insert name the same one.
std::vector<game::UnitRecord> units(std::size_t n) {
    std::vector<game::UnitRecord> out;
    for (std::int64_t index : count(n, 41)) out.push_back({0, 7, index, 10, 5, 3, 1});
    return out;
}

// One mail for each writer, all to player 7. The mail takes its writer's number as id, so distinct
// writers give distinct mails.
std::vector<game::MailRecord> mailsBy(const std::vector<std::int64_t>& writers) {
    std::vector<game::MailRecord> out;
    for (std::int64_t w : writers) out.push_back({.id = w, .mid = 7, .writer = w});
    return out;
}

std::vector<game::BulletinLine> board(std::size_t n) {
    std::vector<game::BulletinLine> out;
    // The text holds quotes and ends in a backslash on purpose. Written unescaped, the backslash
    // would swallow the closing quote of the SQL string and the statement would not parse.
    for (std::int64_t id : count(n)) out.push_back({id, "a 'quoted' line\\", 1000 - id});
    return out;
}

// what is just the label that a failure prints, so that a form can be found in the long list
// without reading its SQL.
struct Sent {
    std::string what;
    std::string sql;
};

// Gathers one entry for each form a builder can produce. Lists that can grow appear at their
// largest too, because a list's length is checked apart from its shape, as a number of repeats. A
// new builder, or a new branch in one, has to be added here to be covered.
std::vector<Sent> everyForm() {
    using namespace game;
    const std::string score = kScoreTableName;
    std::vector<Sent> out = {
        {"units of player", playerUnitsStatement(7)},
        {"units insert", unitsInsertStatement(7, units(1))},
        {"units insert, a full collection", unitsInsertStatement(7, units(kMaxUnits))},
        {"units delete", unitsDeleteStatement(7, {41})},
        {"units delete, a full collection", unitsDeleteStatement(7, count(kMaxUnits))},
        {"units level", unitUpdateStatement(7, 5, {{"lv", 7}, {"exp", 12}})},
        {"units limit", unitUpdateStatement(7, 5, {{"limit", 2}})},
        {"units evolution", unitUpdateStatement(7, 5, {{"lv", 1}, {"no", 14}, {"exp", 0}})},
        {"arena units", *arena::unitsStatement(8, PartySlots::fromText("1,2,3,4,5"))},
        {"arena units, the leader alone",
         *arena::unitsStatement(8, PartySlots::fromText("0,0,3,0,0"))},
        {"books of player", playerBooksStatement(7)},
        {"books insert", booksInsertStatement(7, {10})},
        {"books insert, every unit new", booksInsertStatement(7, count(kMaxUnits))},
        {"quests of player", playerQuestsStatement(7)},
        {"quests upsert", questsUpsertStatement({{"", "7", "4", "3,3,2"}})},
        {"quests upsert, the next area",
         questsUpsertStatement({{"", "7", "4", "3,3,2"}, {"", "7", "5", ""}})},
        {"areas", stageMastersStatement("stageMasters")},
        {"areas (sandbox)", stageMastersStatement("stageMastersTest")},
        {"parties default", defaultPartyStatement(7)},
        {"parties new", newPartyStatement(7)},
        {"arena party", arena::partyStatement(8)},
        {"masters name", masterNameStatement(12)},
        {"masters names", *writerNamesStatement(mailsBy({3}))},
        {"masters names, every mail another writer", *writerNamesStatement(mailsBy(count(100)))},
        {"masters profiles", profilesStatement({5})},
        {"masters profiles, a page", profilesStatement(count(22))},
        {"friends list", friendListStatement(7)},
        {"friends requests", friendRequestCountStatement(7)},
        {"friends applications", friendApplicationsStatement(7)},
        {"friends delete", friendDeleteStatement(12, 7)},
        {"players stamina", staminaStatement(7)},
        {"mails", mailsStatement(7, 1000)},
        {"iap offers", iapOffersStatement()},
        {"loadfiles by tag", loadfilesStatement({2}, false, 5)},
        {"loadfiles by tags", loadfilesStatement({0, 1, 2}, true, 5)},
        {"codeUses insert", codeUseInsertStatement(7)},
        {"battleBulletin read", bulletinReadStatement()},
        {"battleBulletin upsert", bulletinUpsertStatement(board(10))},
        {"score table upsert", scoreUpsertStatement(score, 7, {0, 1, 100, 2, 3, 1})},
        {"score table refresh", scoreRefreshStatement(score, 7, {2, 3})},
        {"score ranking top", rankingTopStatement(score, 40)},
        {"score ranking around", rankingAroundStatement(score, 510)},
    };
    // An empty friend list and a single friend are the edges where the SQL may differ from that of
    // a longer list. The ids start at 100, so 25 friends are 100 to 124 and none of them is player
    // 7.
    for (std::size_t friends : {0u, 1u, 25u, 50u})
        out.push_back({"masters helpers with " + std::to_string(friends) + " friends",
                       helperStatement(100000, 7, count(friends, 100), {})});
    // The low classes bound the level from above; the streak's opponents are left out.
    for (std::int64_t cls : {1, 4, 5, 100}) {
        // Nobody met, one opponent, and ten with ids 11 to 20. With four classes and two
        // statements each that makes 24 entries.
        for (const auto& met : std::vector<std::vector<std::int64_t>>{{}, {3}, count(10, 11)}) {
            // Both statements are built from the same query, so the two ways of finding opponents
            // are tried with the same limits.
            const arena::OpponentQuery q{cls, 7, met};
            const std::string of =
                " of class " + std::to_string(cls) + ", " + std::to_string(met.size()) + " met";
            out.push_back({"arena candidates top" + of, arena::candidateTopStatement(q)});
            out.push_back({"arena candidates" + of, arena::opponentStatement(q, 42)});
        }
    }
    return out;
}

// Compiles each statement as the server would and looks its shape up in the list. Nothing here
// asks for a live server, so a builder that has drifted from its shape shows in a plain run.
TEST(ClientStatements, EveryFormTheGameBuildsIsListed) {
    const ShapeList shapes(clientStatements());
    // Faults in the list itself are ruled out first; otherwise a broken shape would show up below
    // as a form that isn't listed.
    ASSERT_TRUE(shapes.faults().empty());
    PermissiveResolver names;
    for (const Sent& sent : everyForm()) {
        std::string error;
        const auto compiled = compileStatement(sent.sql, names, error);
        // compiled is dereferenced below, so the test must stop here if it is empty. An ASSERT
        // leaves the whole test, so forms after the first that fails to compile or isn't listed
        // are not reported in that run.
        ASSERT_TRUE(compiled) << sent.what << ": " << error << "\n" << sent.sql;
        const auto* accepted = shapes.find(compiled->shape);
        ASSERT_TRUE(accepted) << sent.what << " is not listed:\n" << sent.sql;
        // The shape can match while the list is too long, so the count is compared as well. This
        // one is an EXPECT: the remaining forms are still checked.
        EXPECT_LE(compiled->repeats, accepted->maxRepeats) << sent.what;
    }
}

}  // namespace
}  // namespace tableserver::testing
