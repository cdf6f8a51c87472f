#pragma once

#include <filesystem>
#include <memory>

#include "platform/types.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class Stage;
class Fonts;
class Renderer;

namespace render {
// Off draws every image and box as SDL would unaided, for comparing the two in the
// renderer's own tests; not meant for anything else.
void setFastBlits(Renderer& renderer, bool on);
}  // namespace render

// Where the 320 x 480 stage sits in an output of some size: scaled evenly,
// centred, with black bars on the sides it does not fill.
struct Letterbox {
    double scale = 1, offsetX = 0, offsetY = 0;
    int outputWidth = 0, outputHeight = 0;
    static Letterbox fit(int outputWidth, int outputHeight);
    Point toOutput(Point stagePoint) const;
    Point toStage(Point outputPoint) const;
};

// Draws the scene graph with an SDL renderer: images (tint, alpha, rotation,
// scale, mirroring, filters, distortion), rectangles, rounded rectangles,
// lines, texts, masked groups and particle emitters. Textures are cached
// between frames.
class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, Fonts& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output to black and draws the stage letterboxed into it.
    void draw(const Stage& stage);
    // The placement used by the last draw.
    const Letterbox& letterbox() const;
    // Drops every cached texture.
    void clearCaches();
    // On a software renderer, draws that leave no pixel (off the output, or under later
    // opaque boxes) are left out; off draws everything, for comparing the two.
    void setSkipHidden(bool on);

  private:
    friend void render::setFastBlits(Renderer&, bool);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Rendering without a display: SDL's software renderer on a surface.
class OffscreenRenderer {
  public:
    explicit OffscreenRenderer(Fonts& fonts, int width = 320, int height = 480);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Draws the stage; the pixels stay in surface() until the next draw.
    void draw(const Stage& stage);
    // RGBA32 pixels of the output.
    SDL_Surface* surface() const { return surface_; }
    bool savePng(const std::filesystem::path& path) const;
    void setSkipHidden(bool on) {
        if (renderer_) renderer_->setSkipHidden(on);
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace platform
