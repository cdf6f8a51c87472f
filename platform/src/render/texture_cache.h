#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"

namespace platform {
class Fonts;
class ImageData;
}  // namespace platform

namespace platform::render {

// Textures of one SDL renderer, kept between frames: images (plain and
// filtered) while their pixels live, and rendered lines of text while they
// keep being drawn.
class TextureCache {
  public:
    TextureCache(SDL_Renderer* renderer, Fonts& fonts);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Counts frames and lets go of what went unused.
    void beginFrame();
    // `opaque`, when given, tells whether every pixel of the texture is fully opaque.
    SDL_Texture* image(const std::shared_ptr<ImageData>& data, const Filter& filter,
                       bool* opaque = nullptr);

    struct Line {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
    };
    // One line of text in white (tinted when drawn), at a pixel size.
    const Line* text(const std::string& line, int pixelSize);
    void clear();
    // Called with each texture just before it is destroyed.
    std::function<void(SDL_Texture*)> onDestroy;

  private:
    struct ImageEntry {
        std::weak_ptr<ImageData> data;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        bool filtered = false;
        bool opaque = false;
    };
    struct TextEntry {
        Line line;
        std::uint64_t lastUsed = 0;
    };
    void evict();
    void release();
    void destroy(SDL_Texture* t);

    SDL_Renderer* renderer_;
    Fonts& fonts_;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, ImageEntry> images_;
    std::unordered_map<std::string, TextEntry> texts_;
    // Textures replaced during a frame: a frame's queued draws may still use them.
    std::vector<SDL_Texture*> replaced_;
};

}  // namespace platform::render
