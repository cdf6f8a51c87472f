/*
 * Answers which account a device belongs to, from a map in memory or else from the database. One
 * mutex guards the map but is not held during the query, so two threads may look up the same
 * device at once. A device without an account gives 0, while a failed query gives nothing, so
 * callers can tell the two apart.
 */
#include "device_accounts.h"

#include <charconv>

#include "caller.h"

namespace tableserver {

bool plausibleDevice(const std::string& device) {
    if (device.empty() || device.size() > 64) return false;
    for (char c : device) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; elsewhere
        // they fail the second.
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

DeviceAccounts::DeviceAccounts(ConnectionPool& accounts, std::chrono::seconds lifetime,
                               size_t capacity)
    : accounts_(accounts), lifetime_(lifetime), capacity_(capacity ? capacity : 1) {}

std::optional<long long> DeviceAccounts::accountOf(const std::string& device) {
    if (!plausibleDevice(device)) return 0;
    const auto now = Clock::now();
    {
        std::lock_guard lock(mutex_);
        auto it = known_.find(device);
        if (it != known_.end() && it->second.until > now) return it->second.account;
    }
    DbResult r = accounts_.execute("SELECT `id` FROM `ids` WHERE `oudid` = ? ORDER BY `id` LIMIT 1",
                                   {Param::ofText(device)});
    if (!r.ok) return std::nullopt;
    if (r.rows.values.empty() || !r.rows.values[0][0]) return 0;
    long long account = 0;
    const std::string& text = *r.rows.values[0][0];
    // Text that is not a number leaves `account` at 0, which counts as none.
    std::from_chars(text.data(), text.data() + text.size(), account);
    if (account <= 0) return 0;
    std::lock_guard lock(mutex_);
    // Full: start afresh rather than keep a list of ages.
    if (known_.size() >= capacity_) known_.clear();
    // The lifetime counts from before the query. An expired entry is replaced here.
    known_[device] = Known{account, now + lifetime_};
    return account;
}

void DeviceAccounts::forgetAll() {
    std::lock_guard lock(mutex_);
    known_.clear();
}

}  // namespace tableserver
