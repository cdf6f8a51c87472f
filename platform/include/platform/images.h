#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/types.h"

struct SDL_Surface;

namespace platform {

class Files;

// Decoded pixels of one image file (RGBA32), shared by every object showing it.
class ImageData {
  public:
    ImageData(SDL_Surface* surface, std::string key);
    ~ImageData();
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    int width() const { return w_; }
    int height() const { return h_; }
    SDL_Surface* surface() const { return surface_; }
    // Identifies the pixels (for texture caches of renderers).
    const std::string& key() const { return key_; }

  private:
    SDL_Surface* surface_;
    int w_, h_;
    std::string key_;
};

// Loads image files through SDL_image and keeps them while anything uses them.
class Images {
  public:
    explicit Images(const Files& files) : files_(files) {}
    // Nothing when the file is missing or does not decode.
    std::shared_ptr<ImageData> load(const std::string& path, BaseDir base);
    // Natural size without keeping the pixels; nothing when it cannot be read.
    std::optional<std::pair<int, int>> size(const std::string& path, BaseDir base);
    void clear() { cache_.clear(); }

  private:
    const Files& files_;
    std::map<std::string, std::weak_ptr<ImageData>> cache_;
    std::uint64_t loads_ = 0;  // makes every decoded copy's key unique
};

}  // namespace platform
