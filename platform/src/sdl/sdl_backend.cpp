/*
 * Opens an SDL window and renderer, feeds SDL's events to the Platform and shows its stage at a
 * steady rate. Events go through pollInput to handle, where hooks see them first; the left mouse
 * button then acts as finger 0, and window changes become Suspend and Resume. present draws the
 * stage and, if asked, sleeps in pace until the next frame is due. The flag suspended_ ties these
 * together: it holds pollInput in a waiting loop and keeps present from drawing.
 */
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "../callback_list.h"
#include "platform/log.h"

namespace platform {

// Returns null on failure, after undoing the steps already taken: each later exit destroys the
// window if there is one and gives back the SDL_InitSubSystem call. On success the backend owns
// the window and renderer, and its destructor does the same work.
std::unique_ptr<SdlBackend> makeSdlBackend(const SdlBackendOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logError(std::string("no display: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        logError(std::string("window not opened: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 160, 240);
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        // No graphics driver (a bare X server, say): draw in software.
        logInfo(std::string("accelerated renderer unavailable, using software: ") + SDL_GetError());
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        logError(std::string("renderer not created: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::make_unique<SdlBackend>(window, renderer, options);
}

SdlBackend::SdlBackend(SDL_Window* window, SDL_Renderer* renderer, SdlBackendOptions options)
    : window_(window), sdl_(renderer), options_(std::move(options)) {}

// The order matters: textures go before the SDL renderer, the renderer before its window, and the
// subsystems last, matching the initialisation in makeSdlBackend.
SdlBackend::~SdlBackend() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// An empty hook is not stored and gives 0. Otherwise keep the id, as removeEventHook finds the
// hook by it.
int SdlBackend::addEventHook(std::function<bool(const void*)> hook) {
    if (!hook) return 0;
    const int id = nextHookId_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void SdlBackend::removeEventHook(int id) {
    removeById(hooks_, id);
}

Point SdlBackend::windowToStage(double x, double y) const {
    // Mouse positions come in screen points; the output may have more pixels.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    // With a window 400 points wide and an output of 800 pixels the factor is 2, so x = 100
    // becomes pixel 200 before the letterbox maps it to the stage. A window size of zero gives
    // factor 1 instead of a division by zero.
    const double sx = ww > 0 ? static_cast<double>(ow) / ww : 1;
    const double sy = wh > 0 ? static_cast<double>(oh) / wh : 1;
    return Letterbox::fit(ow, oh).toStage({x * sx, y * sy});
}

void SdlBackend::pollInput(Platform& p) {
    SDL_Event e;
    // While minimised no frame runs, as on a phone in the background.
    while (suspended_ && !quit_) {
        // The timeout wakes the loop ten times a second, so quit_ and suspended_ are looked at
        // even when no event comes. Events still go through handle, which is how a restore or a
        // quit ends the wait.
        if (SDL_WaitEventTimeout(&e, 100)) handle(p, &e);
    }
    while (SDL_PollEvent(&e)) handle(p, &e);
}

void SdlBackend::handle(Platform& p, const void* event) {
    // A hook may remove itself or another; a removed one is not called.
    if (visitListed(hooks_, [event](const auto& hook) { return hook(event); })) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
        case SDL_QUIT:
            // The run loop sees this and sends the exit event.
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Hiding and minimising may both be reported for one change; the flag lets a
                    // single Suspend through. A held finger is cancelled first, so the stage has
                    // no open touch when Suspend arrives.
                    if (!suspended_) {
                        suspended_ = true;
                        if (mouseDown_) {
                            mouseDown_ = false;
                            p.injectFingerCancel(0);
                        }
                        p.injectSystem(SystemEventType::Suspend);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (suspended_) {
                        suspended_ = false;
                        nextFrameAt_ = 0;  // no rush to catch up the time away
                        p.injectSystem(SystemEventType::Resume);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The button may be released while another window has the focus, so the touch
                    // is cancelled now. Clearing mouseDown_ also makes a late button-up do
                    // nothing.
                    if (mouseDown_) {
                        mouseDown_ = false;
                        SDL_CaptureMouse(SDL_FALSE);
                        p.injectFingerCancel(0);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // mouseDown_ pairs each finger down with one up or cancel: a second press while held
            // is ignored, and motion without a press is not passed on.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                SDL_CaptureMouse(SDL_TRUE);  // the release arrives even outside the window
                const Point s = windowToStage(e.button.x, e.button.y);
                p.injectFingerDown(0, s.x, s.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) {
                const Point s = windowToStage(e.motion.x, e.motion.y);
                p.injectFingerMove(0, s.x, s.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                SDL_CaptureMouse(SDL_FALSE);
                const Point s = windowToStage(e.button.x, e.button.y);
                p.injectFingerUp(0, s.x, s.y);
            }
            break;
        default:
            break;
    }
}

void SdlBackend::present(Platform& p) {
    // The Renderer is made on the first call, since the fonts it needs come from the Platform,
    // which the constructor does not get.
    if (!renderer_) renderer_ = std::make_unique<Renderer>(sdl_, p.fonts());
    if (!suspended_) {
        renderer_->draw(p.stage());
        SDL_RenderPresent(sdl_);
        ++presented_;
    }
    if (options_.pace) pace();
}

// Deadlines advance by whole periods from the last deadline, not from now, so small delays do not
// add up. Say a period is 16 ms and the deadline was 100: at 110 the next is 116 and the wait is 6
// ms; at 130 it is also 116 and there is no wait; at 170, past 100 + 64, counting restarts and the
// next is 186.
void SdlBackend::pace() {
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t period = freq / kFramesPerSecond;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Far behind (a slow frame, a stop in a debugger): start counting afresh
    // rather than running frames back to back.
    if (nextFrameAt_ == 0 || now > nextFrameAt_ + 4 * period) nextFrameAt_ = now;
    nextFrameAt_ += period;
    if (now < nextFrameAt_) {
        // Division rounds down to whole milliseconds, so the requested sleep does not reach past
        // the deadline; less than 1 ms is not slept at all.
        const auto ms = static_cast<Uint32>((nextFrameAt_ - now) * 1000 / freq);
        if (ms > 0) SDL_Delay(ms);
    }
}

}  // namespace platform
