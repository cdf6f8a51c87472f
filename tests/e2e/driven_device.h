/*
 * Drives the game by text commands and judges it by the JSON answers, which the free functions
 * search depth-first. Queries ask the game afresh each time, so a result describes the moment of
 * its call and goes stale with the next step. A test loads the player first, then enters a screen,
 * then taps and reads; waiting goes through settle, which moves the game's frames and real time on
 * together. TwoPlayers supplies the server pointer and the two account numbers that devices are
 * built from.
 */
#pragma once

// One player's device for the end-to-end checks: the game under its driver with a documents
// folder of its own, talking to the in-test tableserver; finds, taps and reads the scene.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "live_game.h"
#include "live_server.h"
#include "player_e2e.h"

namespace e2e {

using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::LiveServer;

inline bool named(const Json& n, const std::string& name) {
    const auto it = n.find("name");
    return it != n.end() && *it == name;
}

// Parents are tried before their children, and the first match wins when a name occurs twice. The
// result points into the tree passed in, so the caller must keep that Json alive while using it.
inline const Json* node(const Json& n, const std::string& name) {
    if (named(n, name)) return &n;
    if (n.contains("children"))
        for (const auto& c : n["children"])
            if (const Json* f = node(c, name)) return f;
    return nullptr;
}
// Each text gets a closing "|", so a parent "a" with a child "b" gives "a|b|" and a search for
// "ab" does not match across the two objects.
inline void texts(const Json& n, std::string& out) {
    if (const auto it = n.find("text"); it != n.end() && it->is_string())
        out += it->get_ref<const std::string&>() + "|";
    if (n.contains("children"))
        for (const auto& c : n["children"]) texts(c, out);
}

// One player's device.
class Device {
  public:
    Device(LiveServer* live, std::int64_t aid) : aid_(aid) {
        game_ = std::make_unique<GameProcess>(liveGameArgs(*live, docs_.path()));
    }
    bool load() {
        if (!game_->send("player " + std::to_string(aid_) + " " +
                         tableserver::testing::deviceOf(aid_)))
            return false;
        return settle([&] {
            const auto a = game_->send("player");
            return a && (*a)["player"]["loading"] == 0 && (*a)["player"]["masters"].get<bool>() &&
                   (*a)["player"]["players"].get<bool>();
        });
    }
    // The condition is tested before any step, so one that already holds costs no frames.
    // Otherwise up to 300 rounds of 2 frames and 10 ms pass, 600 frames and at least 3 seconds;
    // the real sleep leaves time for server answers, which virtual frames alone would outrun.
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            game_->send("step 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    std::string view() {
        const auto a = game_->send("state");
        if (!a || !(*a)["state"]["view"].is_string()) return "";
        return (*a)["state"]["view"].get<std::string>();
    }
    bool loading() {
        const auto a = game_->send("state");
        return a && (*a)["state"]["loading"]["shown"].get<bool>();
    }
    Json scene() {
        const auto a = game_->send("scene");
        return a ? (*a)["scene"] : Json();
    }
    // Enters the screen and waits until its reads are in.
    bool enter(const std::string& name) {
        if (!game_->send("view " + name)) return false;
        if (!settle([&] { return view() == name; })) return false;
        // settle tests at once, so without these frames the wait could end before the screen has
        // begun its reads and shown the loading overlay.
        game_->send("step 10");
        return settle([&] { return !loading(); });
    }
    bool has(const std::string& name) { return find(scene(), name).has_value(); }
    bool hasIn(const std::string& parent, const std::string& name) {
        // Held in a local because p points into it.
        const Json s = scene();
        const Json* p = node(s, parent);
        return p && find(*p, name).has_value();
    }
    std::string allTexts() {
        std::string out;
        texts(scene(), out);
        return out;
    }
    // Sends no touch and returns false when the object is absent from the current scene; it does
    // not wait for it to appear.
    bool tap(const std::string& name) {
        const auto f = find(scene(), name);
        if (!f) return false;
        game_->send("tap " + std::to_string(f->x) + " " + std::to_string(f->y));
        game_->send("step 20");
        return true;
    }
    bool shows(const std::string& text) {
        return settle([&] { return allTexts().find(text) != std::string::npos; });
    }
    // The messages of the native alerts on screen, joined by "|".
    std::string alerts() {
        const auto a = game_->send("alerts");
        std::string out;
        if (a)
            for (const auto& x : (*a)["alerts"]) out += x.value("message", std::string()) + "|";
        return out;
    }
    void closeMessage() {
        game_->send("touch began 20 20");
        game_->send("step 2");
        game_->send("touch ended 20 20");
        game_->send("step 40");
    }
    GameProcess& game() { return *game_; }
    const std::filesystem::path& docs() const { return docs_.path(); }

  private:
    std::int64_t aid_;
    // Declared before game_, so the folder exists when the process starts and outlives it on
    // destruction.
    TempDir docs_;
    std::unique_ptr<GameProcess> game_;
};

// Two fresh players with a profile and a player row each (level 3, 10 diamonds), removed
// again after the test.
class TwoPlayers : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        for (std::int64_t* id : {&a, &b}) {
            *id = tableserver::testing::freshAccount();
            seedPlayer(*live, *id,
                       {.master = {{"name", tableserver::Param::ofText("友" + std::to_string(*id))},
                                   {"lv", number(3)},
                                   {"leaderno", number(13)},
                                   {"leaderlv", number(5)}},
                        .player = {{"diamond", number(10)},
                                   {"unit", number(50)},
                                   {"unitindex", number(1)}},
                        .party = std::nullopt});
        }
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no server and no rows were
        // seeded.
        if (!live) return;
        for (std::int64_t id : {a, b}) removePlayer(*live, id);
    }

    LiveServer* live = nullptr;
    std::int64_t a = 0, b = 0;
};

}  // namespace e2e
