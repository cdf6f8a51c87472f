/*
 * Builds the read and the write of the arena's news board as SQL text.
 */
#include "core/rows/bulletin_row.h"

#include "core/remote_table.h"

namespace game {

std::string bulletinReadStatement() {
    return "SELECT * FROM `battleBulletin` LIMIT 0,99";
}

// Needs at least one line. VALUES(`data`) names the text the refused insert carried, so each
// clashing row takes its own line's values.
std::string bulletinUpsertStatement(const std::vector<BulletinLine>& lines) {
    std::string sql = "INSERT INTO `battleBulletin` (`id`,`data`,`modified`) VALUES ";
    for (size_t i = 0; i < lines.size(); ++i) {
        sql += (i ? "," : "") + std::string("(") + std::to_string(lines[i].id) + ",'" +
               escapeSqlLiteral(lines[i].data) + "'," + std::to_string(lines[i].modified) + ")";
    }
    return sql + " ON DUPLICATE KEY UPDATE `data`=VALUES(`data`),`modified`=VALUES(`modified`)";
}

}  // namespace game
