#include "sql_service.h"

#include "form_codec.h"
#include "json_writer.h"
#include "sql_parser.h"
#include "write_policy.h"

namespace tableserver {

SqlService::SqlService(ConnectionPool& pool, CatalogStore& catalog, const ShapeList& shapes,
                       Logger& log)
    : pool_(pool), catalog_(catalog), shapes_(shapes), log_(log) {}

std::string SqlService::miss(const std::string& reason, const std::string& logLine) {
    log_.warn("sql refused: " + logLine);
    return "MISS: " + reason;
}

const ShapeList::Accepted* SqlService::findScoreShape(const Catalog& catalog,
                                                      const std::string& shape) const {
    // Only a write into a score table: the event's table stands in for the examples' name.
    const std::string head = "INSERT INTO `";
    if (shape.rfind(head, 0) != 0) return nullptr;
    const size_t end = shape.find('`', head.size());
    if (end == std::string::npos) return nullptr;
    const TableInfo* table = catalog.find(shape.substr(head.size(), end - head.size()));
    if (!table || !isScoreTable(*table)) return nullptr;
    return shapes_.find(head + kScoreTableName + shape.substr(end));
}

std::string SqlService::handle(std::string_view body) {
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
    if (!accepted) accepted = findScoreShape(*catalog, compiled->shape);
    if (!accepted) return miss("statement not accepted", "shape not listed: " + compiled->shape);
    const std::string* name = &accepted->name;
    if (compiled->repeats > accepted->maxRepeats) {
        return miss("statement not accepted",
                    *name + ": a list of " + std::to_string(compiled->repeats) + " terms");
    }

    DbResult res = pool_.execute(compiled->sql, compiled->params);
    if (!res.ok) {
        return miss("the database refused the statement",
                    *name + ": database error " + std::to_string(res.errorCode) + ": " + res.error);
    }
    if (!res.hasRows || res.rows.values.empty()) return std::string(kSqlNone);
    return jsonRows(res.rows);
}

}  // namespace tableserver
