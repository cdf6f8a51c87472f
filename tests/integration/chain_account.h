#pragma once

// A fresh account for a paid chain against the reference server: its player in a game's
// memory (`state`), and a runner over a layer that breaks a chosen write (`http`), journaling
// into documents of its own. The rows it names are removed when it goes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../core/faulty_http_client.h"
#include "core/play_state.h"
#include "direct_http.h"
#include "live_chain.h"
#include "live_server.h"

namespace game::testing {

// The saves that reached the server, as sent.
class SaveLog : public HttpClient {
  public:
    explicit SaveLog(HttpClient& server) : server_(server) {}
    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        if (body.find("findCase%40save") != std::string::npos) saves.push_back(body);
        server_.post(url, headers, body, std::move(done));
    }
    std::vector<std::string> saves;

  private:
    HttpClient& server_;
};

class ChainAccount {
  public:
    ChainAccount(tableserver::testing::LiveServer& live, const char* documents,
                 std::vector<AccountRows> leaves)
        : live_(live),
          id_(tableserver::testing::freshAccount()),
          leaves_(std::move(leaves)),
          scratch_(documents) {
        direct.device = tableserver::testing::deviceOf(id_);
        state.AID = id_;
    }
    ~ChainAccount() { removeRows(live_, id_, leaves_); }
    ChainAccount(const ChainAccount&) = delete;
    ChainAccount& operator=(const ChainAccount&) = delete;

    std::int64_t id() const { return id_; }
    std::vector<tableserver::Param> me() const { return {tableserver::Param::ofInteger(id_)}; }
    // The one value the statement reads of the account's rows, "(none)" for none.
    std::string value(tableserver::testing::Server db, const std::string& sql) const {
        return live_.value(db, sql, me()).value_or("(none)");
    }

    PlayState state;
    DirectHttp direct;
    SaveLog server{direct};
    FaultyHttpClient http{server};
    int failures = 0;

  protected:
    tableserver::testing::LiveServer& live_;

  private:
    std::int64_t id_;
    std::vector<AccountRows> leaves_;
    ScratchFiles scratch_;

  public:
    LiveRunner runner{live_, state, http, scratch_.files(), [this] { ++failures; }};
};

}  // namespace game::testing
