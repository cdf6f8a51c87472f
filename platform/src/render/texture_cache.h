#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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
    SDL_Texture* image(const std::shared_ptr<ImageData>& data, const Filter& filter);

    struct Line {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
    };
    // One line of text in white (tinted when drawn), at a pixel size.
    const Line* text(const std::string& line, int pixelSize);
    void clear();

  private:
    struct ImageEntry {
        std::weak_ptr<ImageData> data;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        bool filtered = false;
    };
    struct TextEntry {
        Line line;
        std::uint64_t lastUsed = 0;
    };
    void evict();

    SDL_Renderer* renderer_;
    Fonts& fonts_;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, ImageEntry> images_;
    std::unordered_map<std::string, TextEntry> texts_;
};

}  // namespace platform::render
