#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/server_clock.h"
#include "core/view_names.h"
#include "platform/display.h"
#include "platform/handle.h"
#include "platform/input.h"

namespace game {

class Game;

// The language code of the texts from the device's UI language and locale
// country: "ja", "zHs" or "zHt" ("ja" for anything unknown, and always in
// the simulator).
std::string chooseLangMaster(std::string_view uiLanguage, std::string_view country, bool simulator);

// The launch: the shared globals, the language, the letterbox frame, the
// server clock, the first screen and the event wiring; then the suspend
// veil and the clock re-read on resume. Lives for the run.
class Startup {
  public:
    // The first screen the launch asks for.
    static constexpr const char* kFirstView = views::mode_logo;

    explicit Startup(Game& game);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs the launch; the views must be registered before. The first frame
    // afterwards starts the switch to the logo.
    void run();

    // The system listener: the scene manager first, then the veil on
    // suspend and the clock request on resume.
    void onSystem(platform::SystemEventType type);
    // The clock request on resume.
    void SuspendtimeCheckFnc();

    ServerClock& clock() { return clock_; }
    // The suspend veil, present only between a suspend and the next resume.
    const std::shared_ptr<platform::Rect>& suspendRect() const { return SuspendRect_; }

  private:
    void buildFrontFrame();

    Game& game_;
    ServerClock clock_;
    std::shared_ptr<platform::Rect> SuspendRect_;
    platform::Subscription frameListener_, systemListener_, touchListener_;
    bool ran_ = false;
};

}  // namespace game
