#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "platform/timer.h"
#include "platform/tween.h"

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/native_ui.h"
#include "platform/store.h"

namespace platform {

class Platform;

// The outside edge of the engine: where input comes from and where frames go.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Start of a frame: hand polled input to the platform (inject*).
    virtual void pollInput(Platform& p) { (void)p; }
    // End of a frame: draw and wait for the next one.
    virtual void present(Platform& p) { (void)p; }
    virtual bool quitRequested() const { return false; }
    // Raw events of a windowed backend (the SDL backend passes a pointer to
    // each SDL_Event) go to these hooks before the backend uses them; a hook
    // that returns true uses the event up. Headless runs have no such events.
    virtual int addEventHook(std::function<bool(const void* event)> hook) {
        (void)hook;
        return 0;
    }
    virtual void removeEventHook(int id) { (void)id; }
};

// Frames are stepped by the caller; nothing is drawn unless asked for.
class HeadlessBackend : public Backend {
  public:
    const char* name() const override { return "headless"; }
};

struct PlatformConfig {
    std::filesystem::path resourceDir = "res";
    std::filesystem::path documentsDir;  // empty: a fresh temporary folder
    std::filesystem::path temporaryDir;  // empty: a fresh temporary folder
    std::string timeZone = "UTC";
    std::uint64_t seed = 1;
    // Wall-clock Unix seconds at frame 0; 0 takes the real time at start.
    double unixBase = 0;

    // --- services ---
    // The device the game believes it runs on: "android", "ios" or "simulator".
    std::string devicePlatform = "simulator";
    std::string deviceModel;  // empty: a name for the platform
    // "apple", "google", "amazon" or "none"; empty: the platform's own store.
    std::string appStore;
    std::string uiLanguage = "ja";
    std::string localeCountry = "JP";
    // A text request that has not completed by then ends with isError.
    double httpTimeoutSeconds = 30;
    // The device browser really opens addresses (xdg-open); off, it only records them.
    bool browserMayOpen = false;
    // Web views fetch the pages they load and show their reading; off, only the address.
    bool webViewsShowPages = false;
    // Auto: SDL2_mixer with the SDL backend, the recording backend otherwise.
    AudioBackendChoice audioBackend = AudioBackendChoice::Auto;
};

// The engine: one per running game, passed to the game's code, never global.
//
// One frame, in this order: injected or polled input (system events among
// them, in the order injected), timers due, tween steps and completions
// (then the particle emitters), per-frame listeners, service pumps and the
// completions of service requests that arrived (HTTP, store), then drawing.
class Platform {
  public:
    explicit Platform(PlatformConfig config = {},
                      std::unique_ptr<Backend> backend = std::make_unique<HeadlessBackend>());
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const PlatformConfig& config() const { return config_; }
    Backend& backend() { return *backend_; }

    Clock& clock() { return clock_; }
    Calendar& calendar() { return calendar_; }
    Random& random() { return random_; }
    Files& files() { return *files_; }
    Images& images() { return *images_; }
    Fonts& fonts() { return *fonts_; }
    Stage& stage() { return *stage_; }
    Tweens& tweens() { return tweens_; }
    Timers& timers() { return timers_; }

    Http& http() { return *http_; }
    Audio& audio() { return *audio_; }
    Alerts& alerts() { return *alerts_; }
    TextFields& textFields() { return *textFields_; }
    WebViews& webViews() { return *webViews_; }
    Browser& browser() { return *browser_; }
    Device& device() { return *device_; }
    Store& store() { return *store_; }

    // Per-frame listeners; adding or removing one while a frame runs is safe
    // (one added during a frame is first called in the next).
    int addFrameListener(FrameListener fn);
    void removeFrameListener(int id);
    int addSystemListener(SystemListener fn);
    void removeSystemListener(int id);
    // The same, removed when the subscription goes.
    [[nodiscard]] Subscription subscribeFrame(FrameListener fn);
    [[nodiscard]] Subscription subscribeSystem(SystemListener fn);

    // Input for the next frame (what the headless caller or the backend saw).
    void injectFingerDown(int id, double x, double y);
    void injectFingerMove(int id, double x, double y);
    void injectFingerUp(int id, double x, double y);
    void injectFingerCancel(int id);
    // A tap: a finger down and up at one point in the same frame.
    void injectTap(double x, double y);
    void injectSystem(SystemEventType type);

    // Work that a service finished, run in the completions step of the next frame.
    void postCompletion(std::function<void()> fn);
    // Called once per frame in the completions step (services register their pumps).
    int addServicePump(std::function<void()> fn);
    void removeServicePump(int id);

    void stepFrame();
    void stepFrames(int n);
    // Steps frames until the backend asks to quit or exit() is called; returns the exit code.
    int run();
    void exit(int code = 0);
    bool exitRequested() const { return exitRequested_; }

    // Draws the stage offscreen (SDL's software renderer, no display needed)
    // into a PNG of the given size, letterboxed; false when it failed.
    bool renderToPng(const std::filesystem::path& path, int width = 320, int height = 480);

  private:
    struct Injected {
        enum class Kind { Down, Move, Up, Cancel, System } kind;
        int id = 0;
        double x = 0, y = 0;
        SystemEventType system = SystemEventType::Suspend;
    };
    void createFolders();

    PlatformConfig config_;
    std::unique_ptr<Backend> backend_;
    Clock clock_;
    Calendar calendar_;
    Random random_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Images> images_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<Stage> stage_;
    Tweens tweens_{clock_};
    Timers timers_{clock_};
    std::vector<Injected> injected_;
    std::vector<std::pair<int, FrameListener>> frameListeners_;
    std::vector<std::pair<int, SystemListener>> systemListeners_;
    std::vector<std::pair<int, std::function<void()>>> pumps_;
    std::vector<std::function<void()>> completions_;
    int nextListenerId_ = 1;
    bool exitRequested_ = false;
    int exitCode_ = 0;
    std::vector<std::filesystem::path> ownedTempDirs_;

    // Services, declared last so that they are destroyed first: they hold
    // pumps, hooks and display objects of the members above.
    std::unique_ptr<Device> device_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<NativeOverlay> nativeOverlay_;
    std::unique_ptr<Alerts> alerts_;
    std::unique_ptr<TextFields> textFields_;
    std::unique_ptr<WebViews> webViews_;
    std::unique_ptr<Store> store_;
};

}  // namespace platform
