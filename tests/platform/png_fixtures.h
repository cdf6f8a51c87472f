/*
 * Writes test images to disk and reads them back, so that a test can draw its own input and
 * inspect saved output. Both directions go through 32-bit RGBA surfaces whose bytes lie in memory
 * as R, G, B, A, which is why a pixel is four bytes at x * 4 within its row. Rows are found
 * through the surface's pitch, which may be larger than four times the width. Failure comes back
 * as a value: false from the writers, an object without a surface from the reader.
 */
#pragma once

// Small helpers for tests that need image files: a temporary folder, PNGs
// drawn pixel by pixel, and reading pixels back from a saved PNG.

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace platform::testing {

// A fresh temporary folder, removed when it goes.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("platform-test") {}
};

using PixelFn = std::function<SDL_Color(int x, int y)>;

// An error from creating the folders is dropped here: if the folder is still absent, the save
// fails and the result is false.
inline bool writePng(const std::filesystem::path& file, int w, int h, const PixelFn& fn) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = fn(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline bool writeSolidPng(const std::filesystem::path& file, int w, int h, SDL_Color c) {
    return writePng(file, w, h, [c](int, int) { return c; });
}

// Pixels of a PNG file, read back as RGBA.
class PngPixels {
  public:
    explicit PngPixels(const std::filesystem::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    // A PNG held in memory.
    PngPixels(const void* data, std::size_t size) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return;
        // The 1 has SDL_image close the stream, whether or not the picture decodes.
        if (SDL_Surface* raw = IMG_Load_RW(rw, 1)) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~PngPixels() {
        if (s_) SDL_FreeSurface(s_);
    }
    // The destructor frees s_, so a copy would free the same surface twice.
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;
    bool ok() const { return s_ != nullptr; }
    int width() const { return s_ ? s_->w : 0; }
    int height() const { return s_ ? s_->h : 0; }
    SDL_Color at(int x, int y) const {
        // Transparent black stands for both a missing surface and a point outside it, so check
        // ok() before trusting a black pixel.
        if (!s_ || x < 0 || y < 0 || x >= s_->w || y >= s_->h) return {0, 0, 0, 0};
        const auto* p = static_cast<const Uint8*>(s_->pixels) +
                        static_cast<std::ptrdiff_t>(y) * s_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

  private:
    SDL_Surface* s_ = nullptr;
};

}  // namespace platform::testing
