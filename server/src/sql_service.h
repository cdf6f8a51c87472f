#pragma once

#include <string>
#include <string_view>

#include "caller.h"
#include "catalog_store.h"
#include "db.h"
#include "logger.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace tableserver {

inline constexpr std::string_view kSqlNone = "null";
inline constexpr size_t kMaxStatementBytes = 64 * 1024;

// The SQL endpoint of one logical server. It runs a statement only when its
// shape is on the list of statements the game sends, rebuilt by the server
// and prepared with the client's values bound; anything else is answered
// with a text holding "MISS".
class SqlService {
  public:
    // `maxLimit`: the most rows a statement's LIMIT may ask for.
    SqlService(ConnectionPool& pool, CatalogStore& catalog, const ShapeList& shapes, Logger& log,
               long long maxLimit = 9999);

    // `body` is the raw request body: "sql=" and the form-encoded statement.
    std::string handle(std::string_view body, const Caller& caller = {});

  private:
    std::string miss(const std::string& reason, const std::string& logLine);
    bool standsAlready(const CompiledStatement& compiled);
    // `unnamed`: set when a table had a score table's columns but no event named it.
    const ShapeList::Accepted* findScoreShape(const Catalog& catalog, const std::string& shape,
                                              bool& unnamed) const;

    ConnectionPool& pool_;
    CatalogStore& catalog_;
    const ShapeList& shapes_;
    Logger& log_;
    long long maxLimit_;
};

}  // namespace tableserver
