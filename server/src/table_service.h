#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_store.h"
#include "db.h"
#include "logger.h"
#include "table_request.h"

namespace tableserver {

// Reply words of the table endpoint.
inline constexpr std::string_view kNoData = "NoData";
inline constexpr std::string_view kInsert = "INSERT";
inline constexpr std::string_view kUpdate = "UPDATE";
// A rebinding whose proof does not hold.
inline constexpr std::string_view kRefused = "REFUSED";

// One "column=value" of a save's key or values, the column checked.
struct Assignment {
    const ColumnInfo* column;
    std::string value;
};

// The table endpoint of one logical server: loads, saves and the clock.
// Every refusal starts with "ERROR:" and changes nothing.
class TableService {
  public:
    using Clock = std::function<std::int64_t()>;

    TableService(ConnectionPool& pool, CatalogStore& catalog, Logger& log, Clock now);

    // `body` is the raw request body, still form-encoded.
    std::string handle(std::string_view body);

  private:
    std::string load(const TableRequest& r, const TableInfo& table, const Catalog& catalog);
    std::string save(const TableRequest& r, const TableInfo& table);
    std::string rebind(const TableRequest& r, const TableInfo& table,
                       const std::vector<Assignment>& key, const std::vector<Assignment>& values);
    std::string refuse(const std::string& table, const std::string& reason);
    std::string dbFailure(const std::string& table, const DbResult& result);

    ConnectionPool& pool_;
    CatalogStore& catalog_;
    Logger& log_;
    Clock now_;
};

}  // namespace tableserver
