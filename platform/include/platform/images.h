#pragma once

#include <cstddef>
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

// Loads image files through SDL_image and shares them while anything uses them.
// Images nobody shows any more are kept too, up to a budget of pixels, so a
// sprite made again (a damage digit, a puff) is not decoded again; a kept one
// whose file changed since (a fresh download) is decoded anew.
class Images {
  public:
    // Bytes of decoded pixels kept for images nobody uses.
    static constexpr std::size_t kKeptBudget = 32u << 20;

    explicit Images(const Files& files, std::size_t keptBudget = kKeptBudget)
        : files_(files), keptBudget_(keptBudget) {}
    // Nothing when the file is missing or does not decode.
    std::shared_ptr<ImageData> load(const std::string& path, BaseDir base);
    // Natural size without keeping the pixels; nothing when it cannot be read.
    std::optional<std::pair<int, int>> size(const std::string& path, BaseDir base);
    // Forgets every image; those in use stay with their users.
    void clear() {
        cache_.clear();
        keptBytes_ = 0;
    }

  private:
    // What identifies a file's content cheaply: its size, change time and inode (a file
    // written beside and renamed over is a new inode even within one tick of the clock).
    struct Stamp {
        std::int64_t size = -1, changedNs = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::weak_ptr<ImageData> live;
        std::shared_ptr<ImageData> kept;  // held while within the budget
        Stamp stamp;
        std::uint64_t lastUse = 0;
    };
    static std::optional<Stamp> stampOf(const std::string& file);
    // The entry's pixels when they still stand for the file (stamp: the file's, once read).
    std::shared_ptr<ImageData> current(Entry& e, const std::string& file,
                                       std::optional<Stamp>& stamp);
    void keep(Entry& e, const std::shared_ptr<ImageData>& data);
    void trimKept();

    const Files& files_;
    std::size_t keptBudget_;
    std::map<std::string, Entry> cache_;
    std::size_t keptBytes_ = 0;
    std::uint64_t loads_ = 0;  // makes every decoded copy's key unique
    std::uint64_t uses_ = 0;   // orders the kept images by last use
};

}  // namespace platform
