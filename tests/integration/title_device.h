#pragma once

// One device: a headless game with the title's screens on its own documents folder, stepped
// frame by frame while its servers answer in real time.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/settings.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "screens/title/mode_title.h"
#include "screens/title/title_screens.h"

namespace game::testing {

class TitleDevice {
  public:
    TitleDevice(const Setting& setting, const std::filesystem::path& docs,
                const char* devicePlatform) {
        platform::PlatformConfig c;
        c.resourceDir = std::string(TEST_BINARY_DIR "/res");
        c.documentsDir = docs;
        c.audioBackend = platform::AudioBackendChoice::Recording;
        c.devicePlatform = devicePlatform;
        p = std::make_unique<platform::Platform>(c);
        g = std::make_unique<Game>(*p, setting);
        registerTitleScreens(*g);
        p->addFrameListener([this](const platform::FrameEvent& e) { g->gm().play(e); });
        g->state.TimeMaster = static_cast<std::int64_t>(std::time(nullptr));
    }

    // Frames, with the server answering in real time, until the test passes.
    bool until(const std::function<bool()>& pass, int maxMs = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            p->stepFrame();
            if (pass()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    void frames(int n) {
        until([n, i = 0]() mutable { return ++i >= n; });
    }

    ModeTitle& title() { return *static_cast<ModeTitle*>(g->view(views::mode_title)); }
    std::string alertText() {
        auto open = p->alerts().open();
        return open.empty() ? std::string() : open[0].message;
    }
    bool formUp() { return !title().fields().empty(); }

    std::unique_ptr<platform::Platform> p;
    std::unique_ptr<Game> g;
};

}  // namespace game::testing
