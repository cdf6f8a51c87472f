/*
 * Draws a stage into a memory surface through SDL's software renderer and saves it as a PNG, with
 * each step depending on the one before having succeeded.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace platform {

OffscreenRenderer::OffscreenRenderer(Fonts& fonts, int width, int height) {
    // A size of zero or less becomes one pixel.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        logError(std::string("offscreen surface not created: ") + SDL_GetError());
        return;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        logError(std::string("software renderer not created: ") + SDL_GetError());
        return;
    }
    // Set only once both SDL objects exist, so a null renderer_ marks a failed setup and makes
    // draw do nothing.
    renderer_ = std::make_unique<Renderer>(sdl_, fonts);
}

OffscreenRenderer::~OffscreenRenderer() {
    renderer_.reset();  // its textures belong to the SDL renderer
    // The software renderer draws into surface_, so it goes before the surface is freed.
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(const Stage& stage) {
    if (!renderer_) return;
    renderer_->draw(stage);
    SDL_RenderPresent(sdl_);  // runs the queued commands into the surface
}

bool OffscreenRenderer::savePng(const std::filesystem::path& path) const {
    if (!surface_) return false;
    if (IMG_SavePNG(surface_, path.string().c_str()) != 0) {
        logError("PNG not saved: " + path.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    return true;
}

bool Platform::renderToPng(const std::filesystem::path& path, int width, int height) {
    // Reuses the platform's fonts, while the output size is independent of any window.
    OffscreenRenderer out(fonts(), width, height);
    if (!out.ok()) return false;
    out.draw(stage());
    return out.savePng(path);
}

}  // namespace platform
