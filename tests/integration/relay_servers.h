#pragma once

// The reference server's three logical servers, each behind a loopback relay, with one rule
// over all three as one device sees them.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "live_server.h"
#include "support/loopback_relay.h"

namespace game::testing {

class RelayServers {
  public:
    using Relay = testsupport::LoopbackRelay;

    explicit RelayServers(tableserver::testing::LiveServer& live)
        : main_(live.port(tableserver::testing::kMain)),
          sub_(live.port(tableserver::testing::kSub)),
          subex_(live.port(tableserver::testing::kSubex)) {}

    // The game's setting with the relays as its servers.
    Setting setting() const {
        SettingOptions o;
        o.hosts.main = main_.url();
        o.hosts.sub = sub_.url();
        o.hosts.subex = subex_.url();
        return makeSetting(o);
    }

    // Decides every request of the three from now on; an empty rule passes everything.
    void setRule(const Relay::Rule& rule) {
        for (Relay* relay : {&main_, &sub_, &subex_}) relay->setRule(rule);
    }

    // What the three have seen, server by server.
    std::vector<Relay::Seen> seen() const {
        std::vector<Relay::Seen> out;
        for (const Relay* relay : {&main_, &sub_, &subex_}) {
            auto s = relay->seen();
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }

    void clearSeen() {
        for (Relay* relay : {&main_, &sub_, &subex_}) relay->clearSeen();
    }

    bool listening() const { return main_.listening() && sub_.listening() && subex_.listening(); }

  private:
    Relay main_, sub_, subex_;
};

// A rule that gives the first request whose body matches its fate and passes every other.
inline testsupport::LoopbackRelay::Rule onceFor(std::function<bool(const std::string&)> match,
                                                testsupport::LoopbackRelay::Fate fate) {
    auto used = std::make_shared<std::atomic<bool>>(false);
    return [=](const testsupport::LoopbackRelay::Request& r) {
        if (match(r.body) && !used->exchange(true)) return fate;
        return testsupport::LoopbackRelay::Fate::pass();
    };
}

}  // namespace game::testing
