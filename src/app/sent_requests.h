#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/http.h"
#include "platform/json.h"

namespace game::app {

// What a driven game sent to the servers, counted by kind ("load", "save", "sql", ...) and
// table, resends included: checks tell a request sent from an answer kept by the game.
class SentRequests {
  public:
    void count(const std::string& body);
    // {"sql": {"masters": 2}, "load": {...}, ...}
    platform::Json toJson() const;

  private:
    std::map<std::string, std::map<std::string, int>> counts_;
};

// Counts every text request before the transport below starts it.
std::unique_ptr<platform::HttpTransport> countingTransport(
    std::unique_ptr<platform::HttpTransport> inner, std::shared_ptr<SentRequests> sent);

}  // namespace game::app
