#include "core/rows/raid_score_row.h"

#include "core/remote_table.h"

namespace game {

const RowDescriptor<RaidScoreRecord>& RaidScoreRecord::rowDescriptor() {
    using R = RaidScoreRecord;
    // Each event names its own table; this is the name the dump shows.
    static const RowDescriptor<R> d{"(score table)",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("win", &R::win),
                                        integerColumn("score", &R::score),
                                        integerColumn("gift", &R::gift),
                                        integerColumn("next", &R::next),
                                        integerColumn("nextLv", &R::nextLv),
                                    }};
    return d;
}

std::string scoreUpsertStatement(const std::string& table, std::int64_t aid,
                                 const RaidScoreRecord& r) {
    const auto n = [](std::int64_t x) { return std::to_string(x); };
    return "INSERT INTO " + quotedIdentifier(table) +
           " (`id`,`win`,`score`,`gift`,`next`,`nextLv`) VALUES (" + n(aid) + "," + n(r.win) + "," +
           n(r.score) + "," + n(r.gift) + "," + n(r.next) + "," + n(r.nextLv) +
           ") ON DUPLICATE KEY UPDATE `win`=VALUES(`win`),`score`=VALUES(`score`),"
           "`gift`=VALUES(`gift`),`next`=VALUES(`next`),`nextLv`=VALUES(`nextLv`)";
}

}  // namespace game
