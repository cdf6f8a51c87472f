/*
 * Describes the public profile and builds the queries that look players up: names for mail
 * writers, helpers for a quest, profiles for the ranking and opponents for the arena. The lists
 * are joined into the SQL as numbers, so no text needs escaping. An arena search takes two
 * statements: the first finds the largest candidate id, the second reads a few candidates from a
 * pivot upwards. Both share one condition, so they must be given the same query.
 */
#include "core/rows/master_row.h"

#include <algorithm>
#include <set>

namespace game {

const RowDescriptor<MasterRecord>& MasterRecord::rowDescriptor() {
    using R = MasterRecord;
    // The third arguments repeat the initial values of the record's fields; change both together.
    static const RowDescriptor<R> d{"masters",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("name", &R::name),
                                        integerColumn("lv", &R::lv, 1),
                                        integerColumn("partyno", &R::partyno, 1),
                                        integerColumn("leaderno", &R::leaderno, 13),
                                        integerColumn("leaderlv", &R::leaderlv, 0),
                                        integerColumn("class", &R::class_, 1),
                                        integerColumn("modified", &R::modified),
                                        integerColumn("created", &R::created),
                                    }};
    return d;
}

namespace {

std::string n(std::int64_t v) {
    return std::to_string(v);
}

// The helper candidates: the players of the last day, at most ten of them, then the friends.
constexpr std::int64_t kRecentSeconds = 86400;
constexpr int kRecentRows = 10, kHelperRowsBase = 20, kHelperRowsCap = 30;

}  // namespace

std::string masterNameStatement(std::int64_t id) {
    return "SELECT `name` FROM `masters` WHERE `id`=" + n(id) + " LIMIT 1";
}

// Writers 9, 0, 4 and 9 give "IN (4,9) LIMIT 2": the set sorts them and drops the repeat.
std::optional<std::string> writerNamesStatement(const std::vector<MailRecord>& mails) {
    // The operator (0 and below) has no name to ask for.
    std::set<std::int64_t> writers;
    for (const MailRecord& m : mails)
        if (m.writer > 0) writers.insert(m.writer);
    // An empty IN () is not valid SQL, so the caller gets nothing to send.
    if (writers.empty()) return std::nullopt;
    std::string list;
    for (std::int64_t w : writers) list += (list.empty() ? "" : ",") + n(w);
    return "SELECT `id`,`name` FROM `masters` WHERE `id` IN (" + list + ") LIMIT " +
           std::to_string(writers.size());
}

std::string helperStatement(std::int64_t now, std::int64_t aid,
                            const std::vector<std::int64_t>& friends,
                            const std::map<std::string, bool>& helperLog) {
    // Friends still free to help, in the order given and without repeats. The log counts by its
    // keys alone, so an entry holding false rules a friend out as well.
    std::vector<std::int64_t> unused;
    for (std::int64_t f : friends)
        if (f != aid && !helperLog.count(std::to_string(f)) &&
            std::find(unused.begin(), unused.end(), f) == unused.end())
            unused.push_back(f);
    std::string sql =
        "(SELECT * FROM `masters` WHERE `modified`>=" + std::to_string(now - kRecentSeconds) +
        " AND `lv`>1 AND `id`<>" + std::to_string(aid) + " ORDER BY `modified` DESC LIMIT " +
        std::to_string(kRecentRows) + ")";
    // UNION drops equal rows, so a friend who also played within the last day appears once.
    if (!unused.empty()) {
        sql += " UNION (SELECT * FROM `masters` WHERE `id` IN (";
        for (std::size_t i = 0; i < unused.size(); ++i)
            sql += (i ? "," : "") + std::to_string(unused[i]);
        sql += "))";
    }
    // Three unused friends give a limit of 23, ten or more give 30. The most recently active rows
    // come first, so friends long away are the ones cut.
    const auto limit = std::min<std::int64_t>(
        kHelperRowsBase + static_cast<std::int64_t>(unused.size()), kHelperRowsCap);
    return sql + " ORDER BY `modified` DESC LIMIT " + std::to_string(limit);
}

std::string profilesStatement(const std::vector<std::int64_t>& ids) {
    std::string list;
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + n(ids[i]);
    return "SELECT * FROM `masters` WHERE `id` IN (" + list + ") LIMIT " + n(ids.size());
}

namespace arena {

namespace {

// The candidates' condition: the class, the level bounds, and no excluded account. The
// exclusions are written as the ranges between them, so that the statement keeps one shape
// however many opponents the streak has met.
std::string candidates(const OpponentQuery& q) {
    std::string where = "`class`=" + n(q.arenaClass) + " AND `lv`>=" + n(kMinOpponentLevel);
    // Class 3 meets levels 5 to 12; from class 5 on there is no upper bound.
    if (q.arenaClass < kBoundedBelowClass) where += " AND `lv`<=" + n(9 + q.arenaClass);
    // The ranges below need ascending ids without repeats, which the set provides. Adding the
    // player's own id also means it is never empty, so `last` holds a value after the loop.
    std::set<std::int64_t> out(q.excluded.begin(), q.excluded.end());
    out.insert(q.aid);
    std::string ranges;
    std::optional<std::int64_t> last;
    // With aid 7 and exclusions 3 and 12 this gives id<3, 3 to 7, 7 to 12 and id>12, the ends left
    // out. Neighbouring ids such as 7 and 8 make a range that matches nothing, which does no harm.
    for (const std::int64_t id : out) {
        ranges += last ? " OR (`id`>" + n(*last) + " AND `id`<" + n(id) + ")" : "`id`<" + n(id);
        last = id;
    }
    ranges += " OR `id`>" + n(*last);
    // AND binds tighter than OR in SQL, so without the brackets the class and level tests would
    // apply to the first range alone.
    return where + " AND (" + ranges + ")";
}

}  // namespace

std::string candidateTopStatement(const OpponentQuery& query) {
    return "SELECT `id` FROM `masters` WHERE " + candidates(query) + " ORDER BY `id` DESC LIMIT 1";
}

// A pivot no larger than the top id leaves at least that candidate to find, provided the table has
// not changed in between.
std::string opponentStatement(const OpponentQuery& query, std::int64_t pivot) {
    return "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE " + candidates(query) +
           " AND `id`>=" + n(pivot) + " ORDER BY `id` ASC LIMIT " + n(kCandidateRows);
}

}  // namespace arena

}  // namespace game
