/*
 * Loads image files as RGBA surfaces and shares them through a cache keyed by base directory and
 * path. A cache entry refers weakly to the image through `live` and may also own it through
 * `kept`, so that an image nobody shows can be reused without decoding. Both load and size ask
 * current whether the cached image still serves; load decodes the file when it does not. Kept
 * images count against a byte budget, and trimKept releases the least recently used first.
 */
#include "platform/images.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/log.h"

namespace platform {

// Takes ownership of the surface, which the destructor frees. A null surface gives an image of 0
// by 0.
ImageData::ImageData(SDL_Surface* surface, std::string key)
    : surface_(surface),
      w_(surface ? surface->w : 0),
      h_(surface ? surface->h : 0),
      key_(std::move(key)) {}

ImageData::~ImageData() {
    if (surface_) SDL_FreeSurface(surface_);
}

namespace {

std::string cacheKey(const std::filesystem::path& full, BaseDir base) {
    return std::to_string(static_cast<int>(base)) + ":" + full.string();
}

// Four bytes per pixel, as in the RGBA32 layout load converts to: 100 by 50 counts as 20000.
std::size_t bytesOf(const ImageData& d) {
    return static_cast<std::size_t>(d.width()) * static_cast<std::size_t>(d.height()) * 4;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    // Widened before shifting, because a byte promoted to int could overflow at 24 bits. The bytes
    // 0, 0, 1, 0 give 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// A PNG's size is in its first chunk: no need to decode the pixels.
std::optional<std::pair<int, int>> pngHeaderSize(const std::filesystem::path& full) {
    std::ifstream in(full, std::ios::binary);
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails here, and size then falls back to decoding.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (head[i] != kSignature[i]) return std::nullopt;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return std::nullopt;
    const auto w = bigEndian32(&head[16]);
    const auto h = bigEndian32(&head[20]);
    // Larger values would not fit the int pair returned below.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

std::optional<Images::Stamp> Images::stampOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    // Time in nanoseconds plus the inode tells apart a file replaced by another of equal size.
    return Stamp{static_cast<std::int64_t>(st.st_size),
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                 static_cast<std::uint64_t>(st.st_ino)};
}

// Changes `kept` and keptBytes_ together, so the total stays equal to the sum over kept images.
// Null data just releases the old one.
void Images::keep(Entry& e, const std::shared_ptr<ImageData>& data) {
    if (e.kept) keptBytes_ -= bytesOf(*e.kept);
    e.kept = data;
    if (data) keptBytes_ += bytesOf(*data);
}

void Images::trimKept() {
    while (keptBytes_ > keptBudget_) {
        Entry* oldest = nullptr;
        for (auto& [key, e] : cache_)
            if (e.kept && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
        if (!oldest) break;
        keep(*oldest, nullptr);
    }
}

// Returns the cached image if it can still be used, otherwise releases the kept one and returns
// null. `stamp` is filled only when the file had to be checked, so that load need not check it
// twice.
std::shared_ptr<ImageData> Images::current(Entry& e, const std::string& file,
                                           std::optional<Stamp>& stamp) {
    if (auto live = e.live.lock()) {
        // Shown somewhere: shared as it is. Kept only by us: good while the file is unchanged.
        const bool onlyKept = e.kept && live.use_count() == 2;
        if (!onlyKept || ((stamp = stampOf(file)) && *stamp == e.stamp)) {
            e.lastUse = ++uses_;
            return live;
        }
    }
    keep(e, nullptr);
    return nullptr;
}

std::shared_ptr<ImageData> Images::load(const std::string& path, BaseDir base) {
    const auto full = files_.resolve(path, base);
    if (!full) {
        Log::get().once(LogLevel::Warn, "image-path:" + path, "image path refused: " + path);
        return nullptr;
    }
    const std::string file = full->string();
    const std::string key = cacheKey(*full, base);
    std::optional<Stamp> stamp;
    if (auto it = cache_.find(key); it != cache_.end()) {
        if (auto live = current(it->second, file, stamp)) return live;
    }
    // Taken before decoding: if the file changes meanwhile, the older stamp will not match later
    // and the image is loaded again.
    if (!stamp) stamp = stampOf(file);
    SDL_Surface* decoded = IMG_Load(file.c_str());
    if (!decoded) {
        Log::get().once(LogLevel::Warn, "image-load:" + key,
                        "image not loaded: " + path + " (" + IMG_GetError() + ")");
        cache_.erase(key);
        return nullptr;
    }
    // One pixel layout for every image, so filters and renderers need only one.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        Log::get().once(LogLevel::Warn, "image-convert:" + key,
                        "image not converted: " + path + " (" + SDL_GetError() + ")");
        cache_.erase(key);
        return nullptr;
    }
    // The load counter gives a reloaded file a new key, so it cannot be mistaken for the earlier
    // pixels.
    auto data = std::make_shared<ImageData>(rgba, key + "#" + std::to_string(++loads_));
    Entry& e = cache_[key];
    e.live = data;
    e.stamp = stamp.value_or(Stamp{});
    e.lastUse = ++uses_;
    // A file we could not stamp is never trusted unseen: it is not kept.
    if (stamp) keep(e, data);
    // The new image has the highest lastUse and is released last. If it alone exceeds the budget
    // it goes too, but `data` still owns it for the caller.
    trimKept();
    // Drop the entries of images nobody shows or keeps any more.
    if (cache_.size() > 256)
        std::erase_if(cache_,
                      [](const auto& en) { return !en.second.kept && en.second.live.expired(); });
    return data;
}

std::optional<std::pair<int, int>> Images::size(const std::string& path, BaseDir base) {
    const auto full = files_.resolve(path, base);
    if (!full) return std::nullopt;
    if (auto it = cache_.find(cacheKey(*full, base)); it != cache_.end()) {
        std::optional<Stamp> stamp;
        if (auto live = current(it->second, full->string(), stamp))
            return std::pair<int, int>{live->width(), live->height()};
    }
    // Cheapest first: the header of a PNG, then a full decode for the rest. That decode is thrown
    // away and does not enter the cache.
    if (auto png = pngHeaderSize(*full)) return png;
    SDL_Surface* decoded = IMG_Load(full->string().c_str());
    if (!decoded) return std::nullopt;
    std::pair<int, int> out{decoded->w, decoded->h};
    SDL_FreeSurface(decoded);
    return out;
}

}  // namespace platform
