#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/render.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

struct SdlBackendOptions {
    std::string title = "Tactics";
    int width = 480, height = 720;  // first window size, in screen points
    bool vsync = true;
    // Waits out the rest of each 1/60 s, so the virtual clock keeps real
    // time even where vsync is off or the display runs faster.
    bool pace = true;
};

// The desktop: a resizable window the stage is letterboxed into, the mouse
// as finger 0, 60 frames a second. Minimising the window suspends the game
// (no frames run until it is restored); closing it ends the run loop, which
// sends the exit event.
class SdlBackend : public Backend {
  public:
    // Use makeSdlBackend(), which reports a window that cannot be opened.
    SdlBackend(SDL_Window* window, SDL_Renderer* renderer, SdlBackendOptions options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* name() const override { return "sdl"; }
    void pollInput(Platform& p) override;
    void present(Platform& p) override;
    bool quitRequested() const override { return quit_; }
    int addEventHook(std::function<bool(const void* event)> hook) override;
    void removeEventHook(int id) override;

    SDL_Window* window() const { return window_; }
    // A point of the window (in screen points) on the stage.
    Point windowToStage(double x, double y) const;
    bool suspended() const { return suspended_; }
    std::uint64_t framesPresented() const { return presented_; }
    // Asks the loop to end, as closing the window does.
    void requestQuit() { quit_ = true; }

  private:
    void handle(Platform& p, const void* event);
    void pace();

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    SdlBackendOptions options_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::pair<int, std::function<bool(const void*)>>> hooks_;
    int nextHookId_ = 1;
    bool quit_ = false;
    bool suspended_ = false;
    bool mouseDown_ = false;
    std::uint64_t presented_ = 0;
    std::uint64_t nextFrameAt_ = 0;  // performance counter ticks
};

// Opens the window; nothing (and a log line) when there is no display.
std::unique_ptr<SdlBackend> makeSdlBackend(const SdlBackendOptions& options = {});

}  // namespace platform
