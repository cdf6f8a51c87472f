/*
 * Wraps the real transport and decides at start whether a request goes through; a refused one
 * leaves only its id, which the next poll turns into an error event, so the failure arrives by the
 * same path as real results.
 */
#pragma once

// libcurl, with the requests that `breaks` picks failing in transport
// without reaching the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace game::testing {

class BreakingTransport : public platform::HttpTransport {
  public:
    void start(const platform::TransportRequest& r) override {
        // Asked once per start and shown only the body, so a predicate may keep its own count.
        if (breaks && breaks(r.body)) {
            ++broken;
            failed_.push_back(r.id);
            return;
        }
        inner_->start(r);
    }
    void cancel(std::uint64_t id) override { inner_->cancel(id); }
    std::vector<platform::TransportEvent> poll() override {
        auto events = inner_->poll();
        // Failures follow the inner transport's events, in start order.
        for (auto id : failed_) {
            platform::TransportEvent e;
            e.id = id;
            e.isError = true;
            e.errorText = "connection reset";
            events.push_back(e);
        }
        // Without this, each later poll would report the same failures again.
        failed_.clear();
        return events;
    }

    // Nothing breaks while it is empty.
    std::function<bool(const std::string& body)> breaks;
    // Running total; poll does not reset it.
    int broken = 0;

  private:
    std::unique_ptr<platform::HttpTransport> inner_ = platform::makeCurlTransport();
    std::vector<std::uint64_t> failed_;
};

}  // namespace game::testing
