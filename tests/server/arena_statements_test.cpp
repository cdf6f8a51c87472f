// The arena's opponent search, party and units statements on the server's list: the forms the
// game sends are taken, near variants that would read more than they should are refused.
#include <gtest/gtest.h>

#include <string>

#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver::testing {
namespace {

TEST(ArenaStatementShapes, TakeTheGamesFormsAndRefuseNearVariants) {
    const ShapeList shapes(clientStatements());
    PermissiveResolver names;
    const std::string top = "SELECT `id` FROM `masters` WHERE `class`=2 AND `lv`>=5 AND `lv`<=11";
    const std::string pick =
        "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=7 AND `lv`>=5";
    const std::string many =
        " AND (`id`<3 OR (`id`>3 AND `id`<7) OR (`id`>7 AND `id`<12) OR "
        "(`id`>12 AND `id`<40) OR `id`>40)";
    struct Case {
        std::string sql;
        bool taken;
    };
    const Case cases[] = {
        {top + " AND (`id`<7 OR `id`>7) ORDER BY `id` DESC LIMIT 1", true},
        {top + many + " ORDER BY `id` DESC LIMIT 1", true},
        {pick + many + " AND `id`>=30 ORDER BY `id` ASC LIMIT 10", true},
        {pick + " AND (`id`<7 OR `id`>7) AND `id`>=30 ORDER BY `id` LIMIT 10", true},
        {"SELECT * FROM `parties` WHERE `id`=12 LIMIT 1", true},
        {"SELECT * FROM `units` WHERE `mid`=12 AND `index` IN (3,4,9,1,2) LIMIT 5", true},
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
