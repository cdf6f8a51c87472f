#include "statement_shapes.h"

#include <algorithm>

#include "catalog.h"
#include "sql_parser.h"

namespace tableserver {

const std::vector<StatementExample>& clientStatements() {
    static const std::vector<StatementExample> list = {
        // The diamond offers of the shop.
        {"iap offers", "SELECT * FROM `iap` WHERE `id` IN (1,2,3,4,5,6,7) LIMIT 7"},
        // Stamina check: the player's stamina columns.
        {"players stamina", "SELECT `id`,`power`,`timebase` FROM `players` WHERE `id`=1 LIMIT 1"},
        // New units (one row per unit) and their removal (one OR term per unit).
        {"units insert",
         "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL,1,2,3,1,0)",
         kMaxUnits, false, "mid"},
        {"units delete", "DELETE FROM `units` WHERE `mid`=1 AND `index`=2", kMaxUnits, false,
         "mid"},
        // The characters met: a character already listed stays listed.
        {"books insert", "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL,1,3)", kMaxUnits, true,
         "mid"},
        // Friend list and the count of requests waiting for the player.
        {"friends list",
         "SELECT * FROM `friends` WHERE `ida`=1 AND `case`=1 UNION "
         "SELECT * FROM `friends` WHERE `idb`=1 AND `case`=1 LIMIT 999",
         1, false, "ida,idb"},
        {"friends list (parenthesised)",
         "(SELECT * FROM `friends` WHERE `ida`=1 AND `case`=1) UNION "
         "(SELECT * FROM `friends` WHERE `idb`=1 AND `case`=1) LIMIT 0,999",
         1, false, "ida,idb"},
        {"friends requests",
         "SELECT count(*) FROM `friends` WHERE (`ida`=1 OR `idb`=1) AND `case`=0 AND `send`<>1", 1,
         false, "ida,idb,send"},
        // Applications to and from the player beside the friendships; the end of one pair,
        // which must name the player.
        {"friends applications",
         "SELECT * FROM `friends` WHERE `ida`=1 AND `case`<2 UNION "
         "SELECT * FROM `friends` WHERE `idb`=1 AND `case`<2 LIMIT 999",
         1, false, "ida,idb"},
        {"friends delete", "DELETE FROM `friends` WHERE `id`=1 AND (`ida`=2 OR `idb`=2)", 1, false,
         "ida,idb"},
        // A player's first serial code: the use row, made with its id alone.
        {"codeUses insert", "INSERT INTO `codeUses` (`id`) VALUES (1)", 1, false, "id"},
        // Default party: made only where none stands (the login), or set (the opening).
        {"parties new", "INSERT INTO `parties` (`id`,`data1`) VALUES (1,'0,2,1,3,0')", 1, false,
         "id"},
        {"parties default",
         "INSERT INTO `parties` (`id`,`data1`) VALUES (1,'0,2,1,3,0') "
         "ON DUPLICATE KEY UPDATE `data1`='0,2,1,3,0'",
         1, false, "id"},
        {"parties default (values)",
         "INSERT INTO `parties` (`id`,`data1`) VALUES (1,'0,2,1,3,0') "
         "ON DUPLICATE KEY UPDATE `data1`=VALUES(`data1`)",
         1, false, "id"},
        // Login chain.
        {"units of player", "SELECT * FROM `units` WHERE `mid`=1 LIMIT 0,999"},
        {"books of player", "SELECT * FROM `books` WHERE `mid`=1 LIMIT 0,9999"},
        {"quests of player", "SELECT * FROM `quests` WHERE `mid`=1 LIMIT 0,9999"},
        {"areas", "SELECT `id`,`data`,`condition`,`advflag` FROM `stageMasters` LIMIT 0,999"},
        {"areas (sandbox)",
         "SELECT `id`,`data`,`condition`,`advflag` FROM `stageMastersTest` LIMIT 0,999"},
        // Names: the arena report's challenger and the mail writers.
        {"masters name", "SELECT `name` FROM `masters` WHERE `id`=1 LIMIT 1"},
        // One per writer of the 50 + 50 mails shown.
        {"masters names", "SELECT `id`,`name` FROM `masters` WHERE `id` IN (1,2) LIMIT 2", 100},
        // Mailbox: the player's own mails and the mails to everyone.
        {"mails",
         "(SELECT * FROM `mails` WHERE `mid`=1 ORDER BY `id` DESC LIMIT 50) UNION ALL "
         "(SELECT * FROM `mails` WHERE `mid`=-1 AND `open`=0 AND `created`>=0 "
         "ORDER BY `id` DESC LIMIT 50)",
         1, false, "mid", "-1"},
        // Asset list, by a list of tags or by one tag.
        {"loadfiles by tags",
         "SELECT * FROM `loadfiles` WHERE tag IN(0,1) AND modified > 0 LIMIT 0 , 9999;", 3},
        {"loadfiles by tag",
         "SELECT * FROM `loadfiles` WHERE tag=2 AND modified > 0 LIMIT 0 , 9999;"},
        // New units with their limit breaks (one row per unit).
        {"units insert (with limit)",
         "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) "
         "VALUES (NULL,1,2,3,1,0,0)",
         kMaxUnits, false, "mid"},
        // One unit changed in place: strengthened, limit broken, evolved.
        {"units level", "UPDATE `units` SET `lv`=2,`exp`=5 WHERE `mid`=1 AND `index`=2 LIMIT 1", 1,
         false, "mid"},
        {"units limit", "UPDATE `units` SET `limit`=1 WHERE `mid`=1 AND `index`=2 LIMIT 1", 1,
         false, "mid"},
        // Helper candidates: recent players, and the same joined with friends not taken today.
        {"masters helpers",
         "(SELECT * FROM `masters` WHERE `modified`>=1 AND `lv`>1 AND `id`<>2 "
         "ORDER BY `modified` DESC LIMIT 10) ORDER BY `modified` DESC LIMIT 20"},
        {"masters helpers and friends",
         "(SELECT * FROM `masters` WHERE `modified`>=1 AND `lv`>1 AND `id`<>2 "
         "ORDER BY `modified` DESC LIMIT 10) UNION (SELECT * FROM `masters` WHERE `id` IN (3,4)) "
         "ORDER BY `modified` DESC LIMIT 22",
         100},
        {"units evolution",
         "UPDATE `units` SET `lv`=1,`no`=3,`exp`=0 WHERE `mid`=1 AND `index`=2 LIMIT 1", 1, false,
         "mid"},
        // A battle won: the stage's star list and the next area's empty one.
        {"quests upsert",
         "INSERT INTO `quests` (`id`,`mid`,`area`,`data`) VALUES (NULL,1,2,'0,3') "
         "ON DUPLICATE KEY UPDATE `data`=VALUES(`data`)",
         2, false, "mid"},
        // A score battle won: the player's row of the event's own table (any table with the
        // score columns stands for it, see kScoreTableName).
        {"score table upsert",
         "INSERT INTO `scoreTable` (`id`,`win`,`score`,`gift`,`next`,`nextLv`) "
         "VALUES (1,1,100,0,1,1) ON DUPLICATE KEY UPDATE `win`=VALUES(`win`),"
         "`score`=VALUES(`score`),`gift`=VALUES(`gift`),`next`=VALUES(`next`),"
         "`nextLv`=VALUES(`nextLv`)",
         1, false, "id"},
        // The score battle's enemy refresh: the boss met next, in the player's row.
        {"score table refresh",
         "INSERT INTO `scoreTable` (`id`,`next`,`nextLv`) VALUES (1,2,3) "
         "ON DUPLICATE KEY UPDATE `next`=VALUES(`next`),`nextLv`=VALUES(`nextLv`)",
         1, false, "id"},
        // The score ranking: a page from the top, and the rows around the player's score, each
        // row with its rank among the positive scores.
        {"score ranking top",
         "SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM (SELECT "
         "`id`,`score` FROM `scoreTable` WHERE `score`>0 ORDER BY `score` DESC,`id` DESC "
         "LIMIT 0,40) AS `leading` ORDER BY `score` DESC,`id` DESC LIMIT 20,20"},
        {"score ranking around",
         "(SELECT * FROM (SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` "
         "FROM `scoreTable` WHERE `score`>0) AS `ranked` WHERE `score`>=5 "
         "ORDER BY `score` ASC,`id` ASC LIMIT 11) UNION "
         "(SELECT * FROM (SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` "
         "FROM `scoreTable` WHERE `score`>0) AS `ranked` WHERE `score`<=5 "
         "ORDER BY `score` DESC,`id` DESC LIMIT 11) ORDER BY `score` DESC,`id` DESC"},
        // The ranked players' profiles (at most the rows of one page around the player).
        {"masters profiles", "SELECT * FROM `masters` WHERE `id` IN (1,2) LIMIT 2", 22},
        // The arena's news board: read, then its ten newest lines written back.
        {"battleBulletin read", "SELECT * FROM `battleBulletin` LIMIT 0,99"},
        {"battleBulletin upsert",
         "INSERT INTO `battleBulletin` (`id`,`data`,`modified`) VALUES (1,'a',2) "
         "ON DUPLICATE KEY UPDATE `data`=VALUES(`data`),`modified`=VALUES(`modified`)",
         10},
        // Arena opponents: the largest id of the class's candidates, then up to ten from a
        // pivot below it; with and without the level bound of the low classes, the player
        // alone or with the streak's opponents excluded (as the ranges between them).
        {"arena candidates top",
         "SELECT `id` FROM `masters` WHERE `class`=1 AND `lv`>=5 AND `lv`<=10 "
         "AND (`id`<2 OR `id`>2) ORDER BY `id` DESC LIMIT 1"},
        {"arena candidates top (met)",
         "SELECT `id` FROM `masters` WHERE `class`=1 AND `lv`>=5 AND `lv`<=10 "
         "AND (`id`<2 OR (`id`>2 AND `id`<3) OR `id`>3) ORDER BY `id` DESC LIMIT 1",
         100},
        {"arena candidates top (unbounded)",
         "SELECT `id` FROM `masters` WHERE `class`=5 AND `lv`>=5 "
         "AND (`id`<2 OR `id`>2) ORDER BY `id` DESC LIMIT 1"},
        {"arena candidates top (unbounded, met)",
         "SELECT `id` FROM `masters` WHERE `class`=5 AND `lv`>=5 "
         "AND (`id`<2 OR (`id`>2 AND `id`<3) OR `id`>3) ORDER BY `id` DESC LIMIT 1",
         100},
        {"arena candidates",
         "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=1 AND `lv`>=5 "
         "AND `lv`<=10 AND (`id`<2 OR `id`>2) AND `id`>=1 ORDER BY `id` ASC LIMIT 10"},
        {"arena candidates (met)",
         "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=1 AND `lv`>=5 "
         "AND `lv`<=10 AND (`id`<2 OR (`id`>2 AND `id`<3) OR `id`>3) AND `id`>=1 "
         "ORDER BY `id` ASC LIMIT 10",
         100},
        {"arena candidates (unbounded)",
         "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=5 AND `lv`>=5 "
         "AND (`id`<2 OR `id`>2) AND `id`>=1 ORDER BY `id` ASC LIMIT 10"},
        {"arena candidates (unbounded, met)",
         "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=5 AND `lv`>=5 "
         "AND (`id`<2 OR (`id`>2 AND `id`<3) OR `id`>3) AND `id`>=1 "
         "ORDER BY `id` ASC LIMIT 10",
         100},
        // The opponent's party row and the units of its party in use.
        {"arena party", "SELECT * FROM `parties` WHERE `id`=1 LIMIT 1"},
        {"arena units", "SELECT * FROM `units` WHERE `mid`=1 AND `index` IN (1,2) LIMIT 5", 5},
    };
    return list;
}

ShapeList::ShapeList(const std::vector<StatementExample>& examples) {
    PermissiveResolver names;
    for (const auto& e : examples) {
        std::string error;
        auto c = compileStatement(e.sql, names, error);
        if (!c) {
            faults_.push_back(std::string(e.name) + ": " + error);
            continue;
        }
        shapes_.emplace(c->shape, Accepted{e.name, std::max(e.maxRepeats, c->repeats), e.setRows,
                                           e.caller, e.callerOr});
    }
}

const ShapeList::Accepted* ShapeList::find(const std::string& shape) const {
    auto it = shapes_.find(shape);
    return it == shapes_.end() ? nullptr : &it->second;
}

}  // namespace tableserver
