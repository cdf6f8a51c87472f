#pragma once

// The game's settings and routing for the reference server that LiveServer runs.

#include <string>

#include "core/play_state.h"
#include "core/settings.h"
#include "live_server.h"

namespace game::testing {

// The settings whose hosts are the live server's three ports.
inline Setting liveSetting(tableserver::testing::LiveServer& live) {
    SettingOptions o;
    auto host = [&](tableserver::testing::Server s) {
        return "http://127.0.0.1:" + std::to_string(live.port(s));
    };
    o.hosts.main = host(tableserver::testing::kMain);
    o.hosts.sub = host(tableserver::testing::kSub);
    o.hosts.subex = host(tableserver::testing::kSubex);
    return makeSetting(o);
}

// The application row the login would have read: the default table -> server map.
inline AppMasterRecord liveAppMasters() {
    AppMasterRecord app;
    app.server = defaultServerMap();
    return app;
}

}  // namespace game::testing
