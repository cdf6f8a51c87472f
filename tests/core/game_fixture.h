#pragma once

// A headless game for the frame's tests: the build tree's generated
// resources, fresh documents, recording audio, and a scripted HTTP transport
// that nothing answers unless the test queues a reply.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "core/scene_manager.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace game::testing {

inline platform::PlatformConfig headlessConfig() {
    platform::PlatformConfig c;
    c.resourceDir = std::string(TEST_BINARY_DIR "/res");
    c.audioBackend = platform::AudioBackendChoice::Recording;
    return c;
}

// A view that records what the manager calls, with hooks for the test.
class RecordingView : public View {
  public:
    RecordingView(Game& g, std::vector<std::string>& log) : View(g), log_(log) {}

    void init(const Post& post) override {
        log_.push_back("init:" + viewName());
        posts.push_back(post);
        if (onInit) onInit(post);
    }
    void touch(const platform::TouchEvent& e) override {
        touches.push_back(e.phase);
        if (onTouch) onTouch(e);
    }
    void play(const platform::FrameEvent& e) override {
        ++plays;
        if (onPlay) onPlay(e);
    }
    void final() override { log_.push_back("final:" + viewName()); }
    bool hasOnSystem() const override { return takesSystem; }
    void onSystem(platform::SystemEventType type) override { systems.push_back(type); }

    std::vector<Post> posts;
    std::vector<platform::TouchPhase> touches;
    std::vector<platform::SystemEventType> systems;
    int plays = 0;
    bool takesSystem = false;
    std::function<void(const Post&)> onInit;
    std::function<void(const platform::TouchEvent&)> onTouch;
    std::function<void(const platform::FrameEvent&)> onPlay;

  private:
    std::vector<std::string>& log_;
};

// Captures log lines while it lives.
class LogCapture {
  public:
    LogCapture() {
        platform::Log::get().setSink(
            [this](platform::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    ~LogCapture() { platform::Log::get().resetSink(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

class GameFixture {
  public:
    explicit GameFixture(platform::PlatformConfig config = headlessConfig())
        : platform_(std::make_unique<platform::Platform>(std::move(config))) {
        auto transport = std::make_unique<platform::FakeHttpTransport>();
        http_ = transport.get();
        platform_->http().setTransport(std::move(transport));
        game_ = std::make_unique<Game>(*platform_, makeSetting());
    }

    platform::Platform& p() { return *platform_; }
    Game& game() { return *game_; }
    SceneManager& gm() { return game_->gm(); }
    platform::FakeHttpTransport& http() { return *http_; }

    // Registers a recording view under the name.
    RecordingView& addView(const std::string& name) {
        game_->registerView(name,
                            [this](Game& g) { return std::make_unique<RecordingView>(g, log); });
        return *static_cast<RecordingView*>(game_->view(name));
    }

    void frames(int n) { platform_->stepFrames(n); }
    // Wires the manager to the frame, touch and system events, as start-up does.
    void attach() {
        platform_->addFrameListener([this](const platform::FrameEvent& e) { gm().play(e); });
        platform_->stage().addRuntimeTouchListener(
            [this](const platform::TouchEvent& e) { return gm().touch(e); });
        platform_->addSystemListener([this](platform::SystemEventType t) { gm().onSystem(t); });
    }
    // Makes the view current through a whole white fade.
    void switchTo(const std::string& name) {
        gm().setView(name);
        for (int i = 0; i < 40 && (gm().busy() || gm().nextView()); ++i) platform_->stepFrame();
    }

    std::vector<std::string> log;

  private:
    std::unique_ptr<platform::Platform> platform_;
    platform::FakeHttpTransport* http_ = nullptr;
    std::unique_ptr<Game> game_;
};

}  // namespace game::testing
