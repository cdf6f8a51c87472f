#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller.h"
#include "catalog_store.h"
#include "db.h"
#include "device_accounts.h"
#include "logger.h"
#include "recent_requests.h"
#include "table_request.h"
#include "table_settings.h"
#include "throttle.h"
#include "write_policy.h"

namespace tableserver {

// Reply words of the table endpoint.
inline constexpr std::string_view kNoData = "NoData";
inline constexpr std::string_view kInsert = "INSERT";
inline constexpr std::string_view kUpdate = "UPDATE";
// A rebinding whose proof does not hold.
inline constexpr std::string_view kRefused = "REFUSED";
// A rebinding of an account that waits after too many wrong proofs.
inline constexpr std::string_view kLocked = "LOCKED";

// The table endpoint of one logical server: loads, saves and the clock.
// Every refusal starts with "ERROR:" and changes nothing.
class TableService {
  public:
    using Clock = std::function<std::int64_t()>;

    // `accounts` is the database of `ids` (main's); nullptr: this one.
    // `devices`, when given, learns of accounts rebound to another device.
    TableService(ConnectionPool& pool, CatalogStore& catalog, Logger& log, Clock now,
                 TableSettings settings = {}, ConnectionPool* accounts = nullptr,
                 DeviceAccounts* devices = nullptr);

    // `body` is the raw request body, still form-encoded.
    std::string handle(std::string_view body, const Caller& caller = {});

  private:
    std::string load(const TableRequest& r, const TableInfo& table, const Catalog& catalog,
                     const TableRule& rule, const Caller& caller);
    std::string save(const TableRequest& r, const TableInfo& table, const TableRule& rule,
                     const Caller& caller);
    std::optional<std::string> replayedRow(
        const TableInfo& table, const std::vector<Assignment>& values,
        const std::vector<std::pair<std::string, Param>>& written);
    std::string rebind(const TableRequest& r, const TableInfo& table,
                       const std::vector<Assignment>& key, const std::vector<Assignment>& values,
                       const Caller& caller);
    // Counts a proof for the account from this device unless it must wait:
    // false when it waits.
    bool countProof(long long account, const std::string& device, DbResult& failure);
    void clearProofs(long long account);
    // `reply` holds no client text; `detail` goes to the log only.
    std::string refuse(const std::string& table, std::string_view reply,
                       const std::string& detail = {});
    std::string dbFailure(const std::string& table, const DbResult& result);

    ConnectionPool& pool_;
    CatalogStore& catalog_;
    Logger& log_;
    Clock now_;
    TableSettings settings_;
    ConnectionPool& accounts_;
    DeviceAccounts* devices_;
    WritePolicy policy_;
    Throttle proofsByAddress_;
    Throttle codeMissesByAccount_;
    Throttle codeMissesByAddress_;
    Throttle accountsByAddress_;
    // Saves by a client `id` that made their row: the same save again
    // (its reply was lost) finds the row standing.
    RecentRequests made_{std::chrono::minutes(10), 100000};
};

}  // namespace tableserver
