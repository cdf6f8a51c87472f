#pragma once

// A headless game for the HUD's tests: the build tree's generated resources, a current screen,
// and either the reference server (each request answered on the next frame) or a scripted
// transport that answers only what the test queues.

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "../integration/direct_http.h"
#include "core/game.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/server_rows.h"
#include "core/settings.h"
#include "core/view_names.h"
#include "live_server.h"
#include "platform/http.h"
#include "platform/platform.h"

namespace game::testing {

// Sends each request to the reference server on loopback at once and reports the answer at the
// next poll, so a chain of requests moves one step a frame.
class LoopbackTransport : public platform::HttpTransport {
  public:
    void start(const platform::TransportRequest& request) override {
        bodies.push_back(request.body);
        direct_.post(request.url, request.headers, request.body, [&](const HttpResult& r) {
            platform::TransportEvent e;
            e.id = request.id;
            e.isError = r.isError;
            e.status = r.status;
            e.body = r.response;
            events_.push_back(std::move(e));
        });
    }
    void cancel(std::uint64_t id) override {
        std::erase_if(events_, [id](auto& e) { return e.id == id; });
    }
    std::vector<platform::TransportEvent> poll() override { return std::exchange(events_, {}); }

    std::vector<std::string> bodies;

  private:
    DirectHttp direct_;
    std::vector<platform::TransportEvent> events_;
};

// The screen the HUD is built over.
class HubScreen : public View {
  public:
    using View::View;
    void init(const Post&) override { ++inits; }
    void touch(const platform::TouchEvent&) override { ++touches; }
    int inits = 0;
    int touches = 0;
};

class HudWorld {
  public:
    // live: the reference server; nullptr: the scripted transport.
    explicit HudWorld(tableserver::testing::LiveServer* live = nullptr)
        : platform_(std::make_unique<platform::Platform>(headlessConfig())) {
        SettingOptions o;
        if (live) {
            auto host = [&](tableserver::testing::Server s) {
                return "http://127.0.0.1:" + std::to_string(live->port(s));
            };
            o.hosts.main = host(tableserver::testing::kMain);
            o.hosts.sub = host(tableserver::testing::kSub);
            o.hosts.subex = host(tableserver::testing::kSubex);
            auto t = std::make_unique<LoopbackTransport>();
            loopback_ = t.get();
            platform_->http().setTransport(std::move(t));
        } else {
            auto t = std::make_unique<platform::FakeHttpTransport>();
            fake_ = t.get();
            platform_->http().setTransport(std::move(t));
        }
        game_ = std::make_unique<Game>(*platform_, makeSetting(o));
        AppMasterRecord app;
        app.server = defaultServerMap();
        game_->state.APPMASTERS = app;
        game_->registerView(views::mode_home,
                            [](Game& g) { return std::make_unique<HubScreen>(g); });
        platform_->addFrameListener([this](const platform::FrameEvent& e) { gm().play(e); });
        platform_->stage().addRuntimeTouchListener(
            [this](const platform::TouchEvent& e) { return gm().touch(e); });
        enter(views::mode_home);
    }

    platform::Platform& p() { return *platform_; }
    Game& game() { return *game_; }
    PlayState& state() { return game_->state; }
    SceneManager& gm() { return game_->gm(); }
    View& screen() { return *gm().nowView(); }
    HubScreen& hub() { return *static_cast<HubScreen*>(game_->view(views::mode_home)); }
    // Registers another screen the HUD's buttons lead to.
    void addScreen(const char* name) {
        game_->registerView(name, [](Game& g) { return std::make_unique<HubScreen>(g); });
    }
    platform::FakeHttpTransport& fake() { return *fake_; }
    LoopbackTransport& loopback() { return *loopback_; }

    void frames(int n) { platform_->stepFrames(n); }
    // Makes the view current through the whole change of screen.
    void enter(const std::string& name) {
        gm().setView(name);
        for (int i = 0; i < 60 && (gm().busy() || gm().nextView()); ++i) platform_->stepFrame();
    }
    void tap(double x, double y) {
        platform_->stage().fingerDown(1, x, y);
        platform_->stage().fingerUp(1, x, y);
        frames(10);
    }
    // A player with no server rows: enough for drawing.
    void localPlayer(std::int64_t lv, std::int64_t power, std::int64_t timebase) {
        MasterRecord m;
        m.name = "Tester";
        m.lv = lv;
        state().MASTERS = m;
        PlayerRecord pl;
        pl.power = power;
        pl.timebase = timebase;
        pl.unit = 50;
        state().PLAYERS = pl;
    }

  private:
    std::unique_ptr<platform::Platform> platform_;
    platform::FakeHttpTransport* fake_ = nullptr;
    LoopbackTransport* loopback_ = nullptr;
    std::unique_ptr<Game> game_;
};

// The texts of a header number or other object held weakly; "(none)" once it is gone.
inline std::string textOf(const platform::WeakObject& o) {
    auto p = o.lock();
    if (!p || !p->exists()) return "(none)";
    return textsIn(*p);
}

// The colour of a drawn text group's text (its last child).
inline std::optional<platform::Color> textColour(const platform::WeakObject& o) {
    auto g = std::dynamic_pointer_cast<platform::Group>(o.lock());
    if (!g || g->children().empty()) return std::nullopt;
    return g->children().back()->fill;
}

inline std::int64_t wallClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace game::testing
