#include "sql_service.h"

#include <string_view>

#include "form_codec.h"
#include "json_writer.h"
#include "sql_parser.h"
#include "write_policy.h"

namespace tableserver {

SqlService::SqlService(ConnectionPool& pool, CatalogStore& catalog, const ShapeList& shapes,
                       Logger& log, long long maxLimit)
    : pool_(pool), catalog_(catalog), shapes_(shapes), log_(log), maxLimit_(maxLimit) {}

namespace {

// Why a statement may not name the rows it names for this caller, or "": every value of the
// example's caller columns, compared or inserted, is the caller's account (or the one other
// value the example allows).
std::string callerFault(const ShapeList::Accepted& accepted, const CompiledStatement& c,
                        const Caller& caller) {
    if (accepted.caller.empty()) return "";
    const std::string me = caller.accountText();
    if (me.empty()) return "no account's device";
    for (size_t i = 0; i < c.params.size(); ++i) {
        if (!WritePolicy::listed(accepted.caller, c.columns[i])) continue;
        const Param& p = c.params[i];
        const std::string value = p.kind == ParamKind::Integer ? std::to_string(p.integer) : p.text;
        if (value != me && (accepted.callerOr.empty() || value != accepted.callerOr)) {
            return "another account's rows";
        }
    }
    return "";
}

// A text longer than the game writes to its column, or "".
std::string overlong(const CompiledStatement& c) {
    if (!c.insert) return "";
    for (size_t i = 0; i < c.params.size(); ++i) {
        std::string_view column = c.columns[i];
        if (column.rfind("SET ", 0) == 0) column.remove_prefix(4);
        auto cap = textCap(c.insert->table, column);
        if (cap && c.params[i].kind == ParamKind::Text && characters(c.params[i].text) > *cap) {
            return std::string(column);
        }
    }
    return "";
}

}  // namespace

std::string SqlService::miss(const std::string& reason, const std::string& logLine) {
    log_.warn("sql refused: " + logLine);
    return "MISS: " + reason;
}

const ShapeList::Accepted* SqlService::findScoreShape(const Catalog& catalog,
                                                      const std::string& shape,
                                                      bool& unnamed) const {
    // Statements on a score table: the event's table stands in for the examples' name wherever
    // the shape names a table. Only when every table named is a score table.
    std::string general;
    size_t from = 0;
    bool named = false;
    while (from < shape.size()) {
        size_t at = std::string::npos, headSize = 0;
        for (const std::string_view head :
             {std::string_view("FROM `"), std::string_view("INTO `")}) {
            const size_t found = shape.find(head, from);
            if (found < at) {
                at = found;
                headSize = head.size();
            }
        }
        if (at == std::string::npos) break;
        const size_t begin = at + headSize;
        const size_t end = shape.find('`', begin);
        if (end == std::string::npos) return nullptr;
        const TableInfo* table = catalog.find(shape.substr(begin, end - begin));
        if (!table || !isScoreTable(*table)) {
            unnamed = table && hasScoreColumns(*table);
            return nullptr;
        }
        general += shape.substr(from, begin - from) + kScoreTableName;
        from = end;
        named = true;
    }
    if (!named) return nullptr;
    general += shape.substr(from);
    return shapes_.find(general);
}

// An insert sent again after its reply was lost: every row it names stands with the values it
// writes (an automatic id left to the database is no value).
bool SqlService::standsAlready(const CompiledStatement& c) {
    if (!c.insert || c.insert->upsert || c.insert->rows == 0) return false;
    const auto& columns = c.insert->columns;
    if (c.params.size() < columns.size() * c.insert->rows) return false;
    std::string where;
    std::vector<Param> params;
    for (size_t row = 0; row < c.insert->rows; ++row) {
        std::string terms;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Param& p = c.params[row * columns.size() + i];
            if (p.kind == ParamKind::Null) continue;
            terms += (terms.empty() ? "" : " AND ") + ("`" + columns[i] + "` = ?");
            params.push_back(p);
        }
        if (terms.empty()) return false;
        where += (where.empty() ? "(" : " OR (") + terms + ")";
    }
    DbResult found =
        pool_.execute("SELECT COUNT(*) FROM `" + c.insert->table + "` WHERE " + where, params);
    return found.ok && !found.rows.values.empty() && found.rows.values[0][0] &&
           *found.rows.values[0][0] == std::to_string(c.insert->rows);
}

std::string SqlService::handle(std::string_view body, const Caller& caller) {
    if (body.substr(0, 4) != "sql=") return miss("no sql field", "no sql field");
    // Longer than any statement the game sends (a delete of every unit).
    if (body.size() > kMaxStatementBytes) return miss("statement too long", "statement too long");
    std::string statement = formDecode(body.substr(4));

    std::string error;
    auto catalog = catalog_.current();
    std::optional<CompiledStatement> compiled;
    {
        CatalogResolver names(*catalog);
        compiled = compileStatement(statement, names, error);
    }
    if (!compiled && error.rfind("unknown table", 0) == 0) {
        catalog = catalog_.refresh();
        CatalogResolver names(*catalog);
        error.clear();
        compiled = compileStatement(statement, names, error);
    }
    // The reply holds no client text; the log line says what failed.
    if (!compiled) return miss("statement not accepted", error);
    const ShapeList::Accepted* accepted = shapes_.find(compiled->shape);
    if (!accepted) {
        bool unnamed = false;
        accepted = findScoreShape(*catalog, compiled->shape, unnamed);
        // An event may name the table since the catalogue was read.
        if (!accepted && unnamed) {
            catalog = catalog_.refresh();
            accepted = findScoreShape(*catalog, compiled->shape, unnamed);
        }
    }
    if (!accepted) return miss("statement not accepted", "shape not listed: " + compiled->shape);
    const std::string* name = &accepted->name;
    if (compiled->repeats > accepted->maxRepeats) {
        return miss("statement not accepted",
                    *name + ": a list of " + std::to_string(compiled->repeats) + " terms");
    }
    for (long long n : compiled->limits) {
        if (n > maxLimit_) {
            return miss("statement not accepted", *name + ": a limit of " + std::to_string(n));
        }
    }
    if (std::string why = callerFault(*accepted, *compiled, caller); !why.empty()) {
        return miss("not this device's rows", *name + ": " + why);
    }
    if (std::string column = overlong(*compiled); !column.empty()) {
        return miss("statement not accepted",
                    *name + ": a text longer than the game writes to " + column);
    }

    if (accepted->setRows && compiled->insert && !compiled->insert->upsert &&
        compiled->sql.rfind("INSERT INTO ", 0) == 0) {
        compiled->sql.insert(6, " IGNORE");
    }
    DbResult res = pool_.execute(compiled->sql, compiled->params);
    if (!res.ok && res.errorCode == kErrDuplicateKey && standsAlready(*compiled)) {
        return std::string(kSqlNone);
    }
    if (!res.ok) {
        const char* reason = res.errorCode == kErrTooLarge ? "the reply would be too large"
                             : res.errorCode == kErrLate   ? "the database did not answer in time"
                                                           : "the database refused the statement";
        return miss(reason,
                    *name + ": database error " + std::to_string(res.errorCode) + ": " + res.error);
    }
    if (!res.hasRows || res.rows.values.empty()) return std::string(kSqlNone);
    return jsonRows(res.rows);
}

}  // namespace tableserver
