// The arena's opponent search, party and units statements on the server's list: the forms the
// game sends are taken, near variants that would read more than they should are refused.
#include <gtest/gtest.h>

#include <string>

#include "core/rows/master_row.h"
#include "core/rows/party_row.h"
#include "core/rows/unit_row.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

TEST(ArenaStatementShapes, TakeTheGamesFormsAndRefuseNearVariants) {
    const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    using game::arena::OpponentQuery;
    const OpponentQuery alone{2, 7, {}}, streak{7, 7, {3, 12, 40}};
    struct Case {
        std::string sql;
        bool taken;
    };
    const Case cases[] = {
        {game::arena::candidateTopStatement(alone), true},
        {game::arena::candidateTopStatement({2, 7, {3, 12, 40}}), true},
        {game::arena::opponentStatement(streak, 30), true},
        // The order's direction left to its default.
        {"SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=7 AND `lv`>=5 AND "
         "(`id`<7 OR `id`>7) AND `id`>=30 ORDER BY `id` LIMIT 10",
         true},
        {game::arena::partyStatement(12), true},
        {*game::arena::unitsStatement(12, game::PartySlots::fromText("3,4,9,1,2")), true},
        // Every column of the candidates, or candidates of any class.
        {"SELECT * FROM `masters` WHERE `class`=7 AND `lv`>=5 AND (`id`<7 OR `id`>7) "
         "AND `id`>=30 ORDER BY `id` ASC LIMIT 10",
         false},
        {"SELECT `id` FROM `masters` WHERE `lv`>=5 AND (`id`<7 OR `id`>7) "
         "ORDER BY `id` DESC LIMIT 1",
         false},
        // Every party, or units of any player.
        {"SELECT * FROM `parties` LIMIT 1", false},
        {"SELECT * FROM `units` WHERE `index` IN (3,4) LIMIT 5", false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto compiled = compileStatement(c.sql, names, error);
        ASSERT_TRUE(compiled) << c.sql << ": " << error;
        const auto* accepted = shapes.find(compiled->shape);
        EXPECT_EQ(accepted != nullptr, c.taken) << c.sql;
        if (accepted) {
            EXPECT_LE(compiled->repeats, accepted->maxRepeats) << c.sql;
        }
    }
}

}  // namespace
}  // namespace tableserver::testing
