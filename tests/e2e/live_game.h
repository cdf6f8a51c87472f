#pragma once

// The game's arguments for a documents folder of its own, talking to the test
// database's tableserver.

#include <filesystem>
#include <string>
#include <vector>

#include "live_server.h"

namespace e2e {

inline std::vector<std::string> liveGameArgs(tableserver::testing::LiveServer& live,
                                             const std::filesystem::path& docs,
                                             const std::string& timeZone = "Asia/Tokyo") {
    using namespace tableserver::testing;
    auto url = [&](Server sv) { return "http://127.0.0.1:" + std::to_string(live.port(sv)); };
    return {"--documents", docs.string(),    "--server-main", url(kMain),    "--server-sub",
            url(kSub),     "--server-subex", url(kSubex),     "--time-zone", timeZone};
}

}  // namespace e2e
