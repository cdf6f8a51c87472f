/*
 * Looks up tables and columns by name for the SQL parsers. `Catalog` answers from what was added,
 * while `PermissiveResolver` makes an entry the first time a name is asked for and returns that
 * same entry later, under a mutex.
 */
#include "catalog.h"

#include <strings.h>

namespace tableserver {

const ColumnInfo* TableInfo::find(std::string_view column) const {
    for (const auto& c : columns) {
        // The lengths must match first, since comparing just the characters of "id" would also
        // accept "idx".
        if (c.name.size() == column.size() &&
            strncasecmp(c.name.data(), column.data(), column.size()) == 0) {
            return &c;
        }
    }
    return nullptr;
}

void Catalog::add(TableInfo table) {
    std::string name = table.name;
    // Adding a table under a name already present replaces the earlier one.
    tables_[name] = std::move(table);
}

const TableInfo* Catalog::find(std::string_view table) const {
    auto it = tables_.find(table);
    return it == tables_.end() ? nullptr : &it->second;
}

const TableInfo* PermissiveResolver::table(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(name);
    if (it == tables_.end()) {
        auto t = std::make_unique<TableInfo>();
        t->name = std::string(name);
        it = tables_.emplace(std::string(name), std::move(t)).first;
    }
    return it->second.get();
}

// The table is ignored, so one entry per column name serves all tables, with kind Integer.
const ColumnInfo* PermissiveResolver::column(const TableInfo&, std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = columns_.find(name);
    if (it == columns_.end()) {
        auto c = std::make_unique<ColumnInfo>();
        c->name = std::string(name);
        c->kind = ColumnKind::Integer;
        it = columns_.emplace(std::string(name), std::move(c)).first;
    }
    return it->second.get();
}

}  // namespace tableserver
