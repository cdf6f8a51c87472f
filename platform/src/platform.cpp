/*
 * Builds the services behind a game, owns them, and drives them one frame at a time. Input
 * gathered in injected_ goes to the stage and the system listeners, then timers, tweens, frame
 * listeners, pumps and completions run, and the backend draws last. Listeners and pumps share one
 * id counter and sit in lists that callEach walks, while input and completions are queues that a
 * frame moves out before working through them. The run loop repeats such frames until an exit is
 * requested or the backend reports a quit.
 */
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "callback_list.h"
#include "platform/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder of our own under the system's temporary folder.
fs::path makeFreshTempDir(const char* tag) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // The error_code overload reports failure instead of throwing, so a system without a usable
    // temporary folder falls back to /tmp.
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string("platform-") + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place and creates the folder under that unique
    // name, so it needs the string's own writable buffer.
    if (char* made = mkdtemp(pattern.data())) return fs::path(made);
    logError(std::string("cannot create a temporary folder for ") + tag);
    return {};
}

// Calls every listener present when the step began and still present at its turn.
template <class Fn, class Call>
void callEach(const CallbackList<Fn>& list, Call call) {
    visitListed(list, [&](Fn& fn) {
        call(fn);
        return false;
    });
}

}  // namespace

// calendar_ and random_ read the member config_, because the parameter has been moved from by
// then; this relies on config_ being declared ahead of them in the class. A null backend is
// replaced by a HeadlessBackend, so backend_ can be used without a check from here on.
Platform::Platform(PlatformConfig config, std::unique_ptr<Backend> backend)
    : config_(std::move(config)),
      backend_(backend ? std::move(backend) : std::make_unique<HeadlessBackend>()),
      calendar_(config_.timeZone),
      random_(config_.seed) {
    // Has to come before Files is built, since it fills in the folder paths that were left empty.
    createFolders();
    const double base =
        config_.unixBase != 0
            ? config_.unixBase
            : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    clock_.setUnixBase(base);
    // From here on each service is created after the ones it is handed: dereferencing a unique_ptr
    // that is not filled yet would be undefined behaviour.
    files_ =
        std::make_unique<Files>(config_.resourceDir, config_.documentsDir, config_.temporaryDir);
    images_ = std::make_unique<Images>(*files_);
    fonts_ = std::make_unique<Fonts>();
    stage_ = std::make_unique<Stage>(clock_, *files_, *images_, *fonts_);

    device_ = std::make_unique<Device>(DeviceConfig{config_.devicePlatform, config_.deviceModel,
                                                    config_.appStore, config_.uiLanguage,
                                                    config_.localeCountry});
    browser_ = std::make_unique<Browser>(config_.browserMayOpen);
    http_ = std::make_unique<Http>(*this, makeCurlTransport(), config_.httpTimeoutSeconds);
    // The last argument is true only for the backend named "sdl"; the string_view makes this a
    // comparison of text, not of pointers.
    audio_ = std::make_unique<Audio>(*files_, clock_, config_.audioBackend,
                                     std::string_view(backend_->name()) == "sdl");
    nativeOverlay_ = std::make_unique<NativeOverlay>(*this);
    alerts_ = std::make_unique<Alerts>(*this, *nativeOverlay_);
    textFields_ = std::make_unique<TextFields>(*this, *nativeOverlay_);
    webViews_ = std::make_unique<WebViews>(*this, *nativeOverlay_);
    webViews_->setShowsPages(config_.webViewsShowPages);
    store_ = std::make_unique<Store>(*this, *alerts_, *device_);
}

Platform::~Platform() {
    // Callbacks may hold display objects: drop them before the stage goes.
    timers_.cancelEverything();
    tweens_.cancelEverything();
    frameListeners_.clear();
    systemListeners_.clear();
    pumps_.clear();
    completions_.clear();
    stage_.reset();
    for (const auto& dir : ownedTempDirs_) {
        // Filesystem errors are reported here without an exception, which would end the program if
        // it left a destructor. A folder that cannot be removed stays behind.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// Works on config_ itself: an empty path is replaced by a fresh temporary folder and noted in
// ownedTempDirs_ for the destructor to delete, while a given path is created with its parents and
// kept afterwards. A failure is only logged, so construction goes on.
void Platform::createFolders() {
    auto prepare = [this](fs::path& dir, const char* tag) {
        if (dir.empty()) {
            dir = makeFreshTempDir(tag);
            if (!dir.empty()) ownedTempDirs_.push_back(dir);
            return;
        }
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) logError("cannot create the " + std::string(tag) + " folder: " + ec.message());
    };
    prepare(config_.documentsDir, "documents");
    prepare(config_.temporaryDir, "temporary");
}

// The counter also serves system listeners and pumps, so an id handed to the wrong remove function
// names no entry of that other list.
int Platform::addFrameListener(FrameListener fn) {
    const int id = nextListenerId_++;
    frameListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Platform::removeFrameListener(int id) {
    removeById(frameListeners_, id);
}

int Platform::addSystemListener(SystemListener fn) {
    const int id = nextListenerId_++;
    systemListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Platform::removeSystemListener(int id) {
    removeById(systemListeners_, id);
}

// The closure holds this and the id, so the platform must still exist whenever the Subscription
// runs it.
Subscription Platform::subscribeFrame(FrameListener fn) {
    const int id = addFrameListener(std::move(fn));
    return Subscription([this, id] { removeFrameListener(id); });
}

Subscription Platform::subscribeSystem(SystemListener fn) {
    const int id = addSystemListener(std::move(fn));
    return Subscription([this, id] { removeSystemListener(id); });
}

// Waits in the queue for the input step of stepFrame; an event added after that step has taken the
// queue, say by a listener, is seen in the next frame.
void Platform::injectFingerDown(int id, double x, double y) {
    injected_.push_back({Injected::Kind::Down, id, x, y});
}
void Platform::injectFingerMove(int id, double x, double y) {
    injected_.push_back({Injected::Kind::Move, id, x, y});
}
void Platform::injectFingerUp(int id, double x, double y) {
    injected_.push_back({Injected::Kind::Up, id, x, y});
}
void Platform::injectFingerCancel(int id) {
    // The position is left out, as stepFrame passes on only the id for a cancel.
    injected_.push_back({Injected::Kind::Cancel, id});
}

void Platform::injectTap(double x, double y) {
    // A finger id of its own, so that a tap never mixes with a held finger.
    constexpr int kTapFinger = 1 << 20;
    // Both events enter the queue together, so the stage gets the press and then the release
    // within one frame.
    injectFingerDown(kTapFinger, x, y);
    injectFingerUp(kTapFinger, x, y);
}

void Platform::injectSystem(SystemEventType type) {
    Injected e{Injected::Kind::System};
    e.system = type;
    injected_.push_back(e);
}

void Platform::postCompletion(std::function<void()> fn) {
    // Calling an empty std::function in stepFrame would throw, so it is dropped here.
    if (fn) completions_.push_back(std::move(fn));
}

int Platform::addServicePump(std::function<void()> fn) {
    const int id = nextListenerId_++;
    pumps_.emplace_back(id, std::move(fn));
    return id;
}

void Platform::removeServicePump(int id) {
    removeById(pumps_, id);
}

void Platform::stepFrame() {
    clock_.advanceFrame();

    // 1. Input: what the backend polled and what was injected, in order.
    backend_->pollInput(*this);
    // Moved out before the walk: an event injected by a handler then lands in the emptied member
    // and waits a frame, rather than growing the container being iterated.
    auto input = std::move(injected_);
    injected_.clear();
    for (const auto& e : input) {
        switch (e.kind) {
            case Injected::Kind::Down:
                stage_->fingerDown(e.id, e.x, e.y);
                break;
            case Injected::Kind::Move:
                stage_->fingerMove(e.id, e.x, e.y);
                break;
            case Injected::Kind::Up:
                stage_->fingerUp(e.id, e.x, e.y);
                break;
            case Injected::Kind::Cancel:
                stage_->fingerCancel(e.id);
                break;
            case Injected::Kind::System:
                callEach(systemListeners_, [&](SystemListener& fn) { fn(e.system); });
                break;
        }
    }

    // 2. Timers due. 3. Tweens and their completions (and the emitters).
    timers_.step();
    tweens_.step();
    stage_->stepEmitters(kFrameMs);

    // 4. Per-frame listeners.
    const FrameEvent fe{clock_.nowMs(), clock_.frame()};
    callEach(frameListeners_, [&](FrameListener& fn) { fn(fe); });

    // 5. Services: pumps collect finished work, then the completions run.
    callEach(pumps_, [](std::function<void()>& fn) { fn(); });
    // Completions posted by the pumps just above run now, but one posted by another completion
    // waits for the next frame, so a chain of them cannot hold up this one.
    auto done = std::move(completions_);
    completions_.clear();
    for (auto& fn : done) fn();

    // 6. Drawing.
    backend_->present(*this);
}

void Platform::stepFrames(int n) {
    for (int i = 0; i < n; ++i) stepFrame();
}

// The exit flag is tested between frames, so a frame in which exit is called still finishes,
// drawing included. After a quit the Exit listeners can still set the result, because exitCode_ is
// read last.
int Platform::run() {
    while (!exitRequested_) {
        if (backend_->quitRequested()) {
            // The window was closed: tell the game as a device would.
            callEach(systemListeners_, [](SystemListener& fn) { fn(SystemEventType::Exit); });
            break;
        }
        stepFrame();
    }
    return exitCode_;
}

void Platform::exit(int code) {
    exitRequested_ = true;
    exitCode_ = code;
}

}  // namespace platform
