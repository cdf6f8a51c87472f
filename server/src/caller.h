#pragma once

#include <string>

namespace tableserver {

// The header in which the game names the device a request comes from: the
// identity its account's `ids` row holds (`oudid`).
inline constexpr const char* kDeviceHeader = "X-Device-Key";

// Who sends a request: the peer's address, the device it names, and the
// account whose `ids` row holds that device (0: none).
struct Caller {
    std::string address;
    std::string device;
    long long account = 0;

    std::string accountText() const { return account > 0 ? std::to_string(account) : ""; }
};

// Whether a header value can be a device's identity at all (what an `ids`
// row may hold): anything else is taken as no device.
bool plausibleDevice(const std::string& device);

}  // namespace tableserver
