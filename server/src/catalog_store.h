#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "catalog.h"
#include "db.h"
#include "logger.h"

namespace tableserver {

// The catalogue of one database as read from the database itself, so that a
// table made later (a score battle's table) is found after a refresh.
class CatalogStore {
  public:
    // `events`: the database holding the score battle events, whose rows
    // name the score tables (none: no table is one).
    CatalogStore(ConnectionPool& pool, Logger& log,
                 std::chrono::milliseconds minInterval = std::chrono::milliseconds(2000),
                 ConnectionPool* events = nullptr);

    std::shared_ptr<const Catalog> current();
    // Reads the catalogue again unless that was done within the interval.
    std::shared_ptr<const Catalog> refresh();
    // Reads it now; false (with the reason) when the database cannot be read.
    bool load(std::string& error);

  private:
    ConnectionPool& pool_;
    ConnectionPool* events_;
    Logger& log_;
    std::chrono::milliseconds minInterval_;
    std::mutex mutex_;
    std::shared_ptr<const Catalog> catalog_;
    std::chrono::steady_clock::time_point loadedAt_{};
    std::set<std::string> eventTables_;  // kept when a later read fails
};

}  // namespace tableserver
