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

namespace {

std::string n(std::int64_t v) {
    return std::to_string(v);
}

// Every positive score with its rank: 1 + the rows scoring strictly higher (rows of 0 or
// below are never higher than a listed one, so ranking the listed rows alone counts the same).
std::string rankedRows(const std::string& table) {
    return "SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM " +
           quotedIdentifier(table) + " WHERE `score`>0";
}

}  // namespace

std::string scoreUpsertStatement(const std::string& table, std::int64_t aid,
                                 const RaidScoreRecord& r) {
    return "INSERT INTO " + quotedIdentifier(table) +
           " (`id`,`win`,`score`,`gift`,`next`,`nextLv`) VALUES (" + n(aid) + "," + n(r.win) + "," +
           n(r.score) + "," + n(r.gift) + "," + n(r.next) + "," + n(r.nextLv) +
           ") ON DUPLICATE KEY UPDATE `win`=VALUES(`win`),`score`=VALUES(`score`),"
           "`gift`=VALUES(`gift`),`next`=VALUES(`next`),`nextLv`=VALUES(`nextLv`)";
}

std::string scoreRefreshStatement(const std::string& table, std::int64_t aid, RaidPair pair) {
    return "INSERT INTO " + quotedIdentifier(table) + " (`id`,`next`,`nextLv`) VALUES (" + n(aid) +
           "," + n(pair.next) + "," + n(pair.nextLv) +
           ") ON DUPLICATE KEY UPDATE `next`=VALUES(`next`),`nextLv`=VALUES(`nextLv`)";
}

std::string rankingTopStatement(const std::string& table, std::int64_t offset) {
    // Ranked among the rows down to the page's last: every row scoring higher than one of them
    // is one of them, so the ranks are those of the whole table, and the score index serves
    // only that many rows. The id breaks ties (in the index's order), so that pages neither repeat
    // nor skip a row.
    const std::string order = " ORDER BY `score` DESC,`id` DESC LIMIT ";
    return "SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM (SELECT "
           "`id`,`score` FROM " +
           quotedIdentifier(table) + " WHERE `score`>0" + order + "0," + n(offset + kRankingPage) +
           ") AS `leading`" + order + n(offset) + "," + n(kRankingPage);
}

std::string rankingAroundStatement(const std::string& table, std::int64_t score) {
    const std::string ranked = "SELECT * FROM (" + rankedRows(table) + ") AS `ranked` WHERE ";
    const std::string half = n(kRankingHalf);
    return "(" + ranked + "`score`>=" + n(score) + " ORDER BY `score` ASC,`id` ASC LIMIT " + half +
           ") UNION (" + ranked + "`score`<=" + n(score) +
           " ORDER BY `score` DESC,`id` DESC LIMIT " + half + ") ORDER BY `score` DESC,`id` DESC";
}

}  // namespace game
