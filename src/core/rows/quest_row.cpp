/*
 * Loads quest rows into a map by area and builds the statements that read and write them. Every
 * column is kept as text, so an area read from the server goes back into the upsert as the same
 * characters.
 */
#include "core/rows/quest_row.h"

namespace game {

const RowDescriptor<QuestRecord>& QuestRecord::rowDescriptor() {
    using R = QuestRecord;
    static const RowDescriptor<R> d{"quests",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("mid", &R::mid),
                                        textColumn("area", &R::area),
                                        textColumn("data", &R::data),
                                    }};
    return d;
}

std::map<std::string, QuestRecord> questsFromRows(const platform::Json& rows) {
    std::map<std::string, QuestRecord> quests;
    for (auto& q : parseRows<QuestRecord>(rows)) {
        std::string area = q.area;
        // When two rows share an area, the later one replaces the earlier. A row without the
        // column lands under the empty key.
        quests[area] = std::move(q);
    }
    return quests;
}

std::string playerQuestsStatement(std::int64_t aid) {
    return "SELECT * FROM `quests` WHERE `mid`=" + std::to_string(aid) + " LIMIT 0,9999";
}

// Needs at least one row, since VALUES must be followed by a tuple. `id` goes in as NULL, so a
// standing row is matched through a unique key on other columns.
std::string questsUpsertStatement(const std::vector<QuestRecord>& rows) {
    std::string sql = "INSERT INTO `quests` (`id`,`mid`,`area`,`data`) VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) {
        // The std::string in the middle is needed: two plain literals cannot be joined with +.
        sql += (i ? "," : "") + std::string("(NULL,") + rows[i].mid + "," + rows[i].area + ",'" +
               rows[i].data + "')";
    }
    return sql + " ON DUPLICATE KEY UPDATE `data`=VALUES(`data`)";
}

}  // namespace game
