/*
 * Builds a catalogue of the database's tables from information_schema and hands it out as a
 * shared, read-only snapshot. `refresh` reloads it at most once per interval, and `load` assembles
 * a complete new catalogue before swapping it in under the mutex. A failed load leaves the
 * previous one in use. Callers holding an older snapshot keep it unchanged until they let go.
 */
#include "catalog_store.h"

#include <map>
#include <set>

namespace tableserver {

namespace {
// Names must match exactly, in lower case; a type in neither list, such as a date or a blob,
// counts as Text.
ColumnKind kindOf(const std::string& dataType) {
    static const char* integers[] = {"tinyint", "smallint", "mediumint", "int",
                                     "bigint",  "year",     "bit"};
    static const char* reals[] = {"decimal", "float", "double"};
    for (const char* t : integers) {
        if (dataType == t) return ColumnKind::Integer;
    }
    for (const char* t : reals) {
        if (dataType == t) return ColumnKind::Real;
    }
    return ColumnKind::Text;
}
}  // namespace

CatalogStore::CatalogStore(ConnectionPool& pool, Logger& log, std::chrono::milliseconds minInterval,
                           ConnectionPool* events)
    : pool_(pool),
      events_(events),
      log_(log),
      minInterval_(minInterval),
      catalog_(std::make_shared<Catalog>()) {}

std::shared_ptr<const Catalog> CatalogStore::current() {
    std::lock_guard lock(mutex_);
    return catalog_;
}

std::shared_ptr<const Catalog> CatalogStore::refresh() {
    {
        std::lock_guard lock(mutex_);
        // The lock covers just this check, because `load` takes the same mutex itself.
        if (std::chrono::steady_clock::now() - loadedAt_ < minInterval_) return catalog_;
    }
    std::string error;
    if (!load(error)) log_.warn("catalogue of " + pool_.settings().database + ": " + error);
    return current();
}

bool CatalogStore::load(std::string& error) {
    DbResult r = pool_.execute(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION",
        {});
    {
        std::lock_guard lock(mutex_);
        // Stamped before the result is checked, so a failing database is also asked no more than
        // once per interval.
        loadedAt_ = std::chrono::steady_clock::now();
    }
    if (!r.ok) {
        error = r.error;
        return false;
    }
    DbResult keys = pool_.execute(
        "SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
        "WHERE TABLE_SCHEMA = DATABASE() AND NON_UNIQUE = 0 "
        "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
        {});
    DbResult autos = pool_.execute(
        "SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND COLUMN_NAME = 'id' AND EXTRA LIKE '%auto_increment%'",
        {});
    if (!keys.ok || !autos.ok) {
        error = keys.ok ? autos.error : keys.error;
        return false;
    }
    std::map<std::string, std::vector<std::vector<std::string>>> unique;
    std::string lastTable, lastIndex;
    for (const auto& row : keys.rows.values) {
        if (row.size() != 3 || !row[0] || !row[1] || !row[2]) continue;
        auto& sets = unique[*row[0]];
        // A new column set starts when the table or index changes, which relies on the query's
        // order. Rows (t, PRIMARY, id), (t, k, a), (t, k, b) give {id} and {a, b}.
        if (*row[0] != lastTable || *row[1] != lastIndex || sets.empty()) sets.emplace_back();
        sets.back().push_back(*row[2]);
        lastTable = *row[0];
        lastIndex = *row[1];
    }
    std::set<std::string> autoIds;
    for (const auto& row : autos.rows.values) {
        if (!row.empty() && row[0]) autoIds.insert(*row[0]);
    }
    std::set<std::string> eventTables;
    {
        std::lock_guard lock(mutex_);
        // Starts from the last known list, which is cleared only after the event query succeeds; a
        // failed query thus keeps the earlier marks.
        eventTables = eventTables_;
    }
    if (events_) {
        DbResult named = events_->execute("SELECT `tablename` FROM `raidMasters`", {});
        if (named.ok) {
            eventTables.clear();
            for (const auto& row : named.rows.values) {
                if (!row.empty() && row[0]) eventTables.insert(*row[0]);
            }
        } else {
            log_.warn("score battle events of " + pool_.settings().database +
                      " not read, the last list kept: " + named.error);
        }
    }
    auto finish = [&](TableInfo& t) {
        // A table without unique keys gets an empty list here, since the lookup creates the
        // missing entry.
        t.uniqueKeys = unique[t.name];
        t.autoIncrementId = autoIds.count(t.name) > 0;
        t.namedByEvent = eventTables.count(t.name) > 0;
    };
    auto catalog = std::make_shared<Catalog>();
    TableInfo table;
    for (const auto& row : r.rows.values) {
        if (row.size() != 3 || !row[0] || !row[1] || !row[2]) continue;
        // Rows arrive sorted by table, so a changed name means the previous table is complete and
        // can be added.
        if (*row[0] != table.name) {
            if (!table.name.empty()) {
                finish(table);
                catalog->add(std::move(table));
            }
            // Resets the moved-from table so that no columns or flags carry over to the next one.
            table = TableInfo{};
            table.name = *row[0];
        }
        table.columns.push_back(ColumnInfo{*row[1], kindOf(*row[2])});
    }
    // The last table has no following row to close it, so it is added here; with no rows at all
    // the name is empty and nothing is added.
    if (!table.name.empty()) {
        finish(table);
        catalog->add(std::move(table));
    }
    std::lock_guard lock(mutex_);
    catalog_ = std::move(catalog);
    eventTables_ = std::move(eventTables);
    return true;
}

}  // namespace tableserver
