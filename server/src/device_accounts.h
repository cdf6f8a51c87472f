#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db.h"

namespace tableserver {

// Which account each device belongs to: looked up in `ids` by `oudid`, and
// kept a while so that a request costs no extra statement. Only devices that
// hold an account are kept; an account rebound to another device makes every
// device be looked up afresh.
class DeviceAccounts {
  public:
    using Clock = std::chrono::steady_clock;

    explicit DeviceAccounts(ConnectionPool& accounts,
                            std::chrono::seconds lifetime = std::chrono::seconds(60),
                            size_t capacity = 100000);

    // The account of `device`, 0 for none; nothing when the database failed.
    std::optional<long long> accountOf(const std::string& device);
    void forgetAll();

  private:
    struct Known {
        long long account;
        Clock::time_point until;
    };
    ConnectionPool& accounts_;
    std::chrono::seconds lifetime_;
    size_t capacity_;
    std::mutex mutex_;
    std::unordered_map<std::string, Known> known_;
};

}  // namespace tableserver
