#pragma once

// A fresh account on the reference server and a headless game playing it, with the player's
// row in memory as the title leaves it, at a fixed clock. The live server or a skip; the rows
// the fixture names go when the test ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game.h"
#include "live_chain.h"
#include "live_game.h"
#include "live_server.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace game::testing {

class LivePlayerTest : public ::testing::Test {
  protected:
    using Param = tableserver::Param;
    using Server = tableserver::testing::Server;
    static constexpr Server kMain = tableserver::testing::kMain, kSub = tableserver::testing::kSub,
                            kSubex = tableserver::testing::kSubex;
    static constexpr std::int64_t kClock = 1800000000;

    // The player row, its units, its book and its logs go afterwards, and `more`.
    LivePlayerTest(const char* documents, const std::vector<AccountRows>& more = {})
        : docs_(documents),
          leaves_{{kMain, "players", "id"},
                  {kMain, "units", "mid"},
                  {kSub, "books", "mid"},
                  {kSubex, "logs", "mid"}} {
        leaves_.insert(leaves_.end(), more.begin(), more.end());
    }

    void SetUp() override {
        std::string reason;
        live_ = tableserver::testing::LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        aid_ = tableserver::testing::freshAccount();
    }
    void TearDown() override {
        if (!live_) return;
        game_.reset();
        removeRows(*live_, aid_, leaves_);
    }

    // The game over `transport`, signed in as the account holding `player`.
    void start(std::unique_ptr<platform::HttpTransport> transport, const PlayerRecord& player) {
        LiveGame live = startLiveGame(*live_, docs_.path(), std::move(transport));
        p_ = std::move(live.platform);
        game_ = std::move(live.game);
        view_ = live.view;
        PlayState& s = game_->state;
        s.AID = aid_;
        game_->httpClient.setDevice(tableserver::testing::deviceOf(aid_));
        s.TimeMaster = kClock;
        s.PLAYERS = player;
    }
    bool until(const std::function<bool()>& done) { return stepUntil(*p_, done); }

    tableserver::testing::LiveServer* live_ = nullptr;
    std::int64_t aid_ = 0;
    testsupport::TempDir docs_;
    std::unique_ptr<platform::Platform> p_;
    std::unique_ptr<Game> game_;
    View* view_ = nullptr;

  private:
    std::vector<AccountRows> leaves_;
};

}  // namespace game::testing
