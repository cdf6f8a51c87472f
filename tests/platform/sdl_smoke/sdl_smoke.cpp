// Opens the desktop window on a real (virtual) X display, draws a few frames,
// clicks into it and closes it. Exit code 0 when all of that worked, 77 when
// asked to skip (no virtual X server on this machine).

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/sdl_backend.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--skip") {
        std::puts("sdl_smoke: xvfb-run is not installed; skipped");
        return 77;
    }
    using namespace platform;
    SdlBackendOptions options;
    options.title = "smoke";
    options.width = 320;
    options.height = 480;
    auto backend = makeSdlBackend(options);
    if (!backend) {
        std::puts("FAILED: the window did not open");
        return 1;
    }
    SdlBackend* sdl = backend.get();
    check(sdl->window() != nullptr, "window opened");

    const auto tmp =
        std::filesystem::temp_directory_path() / ("sdl-smoke-" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp);
    PlatformConfig config;
    config.resourceDir = tmp;
    int exits = 0;
    {
        Platform p(config, std::move(backend));
        p.addSystemListener([&](SystemEventType t) {
            if (t == SystemEventType::Exit) ++exits;
        });
        auto bg = p.stage().root()->newRect(160, 240, 320, 480);
        bg->setFillColor(0, 80, 160);
        TextOptions text;
        text.text = "smoke テスト";
        text.size = 24;
        p.stage().root()->newText(text)->y = 200;

        double tapX = -1, tapY = -1;
        p.stage().addRuntimeTapListener([&](const TapEvent& e) {
            tapX = e.x;
            tapY = e.y;
            return true;
        });

        p.stepFrames(30);
        check(sdl->framesPresented() == 30, "30 frames presented");

        // A click at the window's centre is a tap at the stage's centre.
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl->window(), &w, &h);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = w / 2;
        e.button.y = h / 2;
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        p.stepFrames(2);
        check(tapX > 150 && tapX < 170 && tapY > 230 && tapY < 250, "click maps to the stage");

        // Closing the window ends the loop with one exit event.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
        p.run();
        check(sdl->quitRequested(), "quit requested");
        check(exits == 1, "one exit event");
    }
    std::filesystem::remove_all(tmp);
    std::printf("sdl_smoke: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
