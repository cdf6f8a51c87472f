/*
 * Turns image pixels and lines of text into SDL textures and keeps them under string keys, so that
 * a repeated request costs a map lookup. beginFrame advances the counter that image and text stamp
 * on an entry they use, and evict compares the stamps with it on some of the frames. A texture
 * displaced in mid-frame waits in replaced_ until the next beginFrame or clear. Textures are
 * destroyed through destroy, so onDestroy hears of them while the pointer is still valid.
 */
#include "texture_cache.h"

#include <SDL_ttf.h>

#include <vector>

#include "filters.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/log.h"

namespace platform::render {

namespace {
// Frames a filtered copy or a line of text is kept after its last use.
constexpr std::uint64_t kKeepFrames = 120;
// Sweeps come on multiples of 60, so an unused entry can outlive kKeepFrames: last used in frame
// 10, it has age 110 at frame 120 and stays, then age 170 at frame 180 and goes.
constexpr std::uint64_t kEvictEvery = 60;

SDL_Texture* upload(SDL_Renderer* r, SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (!t) {
        Log::get().once(LogLevel::Error, "texture-upload",
                        std::string("texture not created: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Doubtful cases (a colour key, a failed conversion or lock) answer false, so a picture is called
// opaque only when that is certain. A format without alpha needs no scan.
bool fullyOpaque(SDL_Surface* s) {
    if (SDL_HasColorKey(s)) return false;
    if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return true;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    bool opaque = SDL_LockSurface(rgba) == 0;
    if (opaque) {
        for (int y = 0; y < rgba->h && opaque; ++y) {
            // Rows are stepped by pitch because they may be padded; RGBA32 puts alpha in a pixel's
            // fourth byte on either byte order.
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                if (row[x * 4 + 3] != 255) {
                    opaque = false;
                    break;
                }
            }
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return opaque;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, Fonts& fonts)
    : renderer_(renderer), fonts_(fonts) {}

// The SDL renderer must still exist here, because destroying it frees its textures too.
TextureCache::~TextureCache() {
    clear();
}

void TextureCache::destroy(SDL_Texture* t) {
    if (onDestroy) onDestroy(t);
    SDL_DestroyTexture(t);
}

void TextureCache::release() {
    for (SDL_Texture* t : replaced_) destroy(t);
    replaced_.clear();
}

void TextureCache::clear() {
    release();
    for (auto& [k, e] : images_)
        if (e.texture) destroy(e.texture);
    for (auto& [k, e] : texts_)
        if (e.line.texture) destroy(e.line.texture);
    images_.clear();
    texts_.clear();
}

void TextureCache::beginFrame() {
    ++frame_;
    release();
    if (frame_ % kEvictEvery == 0) evict();
}

void TextureCache::evict() {
    // A plain image whose data lives stays however long it goes unused; a filtered copy also ages
    // out.
    std::erase_if(images_, [&](auto& kv) {
        auto& e = kv.second;
        const bool stale = e.data.expired() || (e.filtered && frame_ - e.lastUsed > kKeepFrames);
        if (stale && e.texture) destroy(e.texture);
        return stale;
    });
    std::erase_if(texts_, [&](auto& kv) {
        auto& e = kv.second;
        const bool stale = frame_ - e.lastUsed > kKeepFrames;
        if (stale && e.line.texture) destroy(e.line.texture);
        return stale;
    });
}

SDL_Texture* TextureCache::image(const std::shared_ptr<ImageData>& data, const Filter& filter,
                                 bool* opaque) {
    if (!data || !data->surface()) return nullptr;
    const auto fkey = filterKey(filter);
    std::string key = data->key();
    if (fkey) key += "|" + *fkey;
    if (auto it = images_.find(key); it != images_.end()) {
        // Another ImageData may carry the same key, so the entry must belong to this very object;
        // otherwise its texture is set aside and a new one is made.
        if (it->second.data.lock() == data) {
            it->second.lastUsed = frame_;
            if (opaque) *opaque = it->second.opaque;
            return it->second.texture;
        }
        if (it->second.texture) replaced_.push_back(it->second.texture);
        images_.erase(it);
    }
    SDL_Texture* tex = nullptr;
    bool solid = false;
    if (fkey) {
        SDL_Surface* filtered = applyFilter(data->surface(), filter);
        if (filtered) {
            tex = upload(renderer_, filtered);
            solid = tex && fullyOpaque(filtered);
            SDL_FreeSurface(filtered);
        }
    } else {
        tex = upload(renderer_, data->surface());
        solid = tex && fullyOpaque(data->surface());
    }
    // A failure is not stored, unlike in text, so the next call tries again.
    if (!tex) return nullptr;
    images_[key] = ImageEntry{data, tex, frame_, fkey.has_value(), solid};
    if (opaque) *opaque = solid;
    return tex;
}

// The result points into texts_. Later insertions leave it valid, since unordered_map does not
// move its elements, but eviction or clear ends it. "Hi" at size 20 has the key "20|Hi", apart
// from "24|Hi".
const TextureCache::Line* TextureCache::text(const std::string& line, int pixelSize) {
    if (line.empty()) return nullptr;
    std::string key = std::to_string(pixelSize) + "|" + line;
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.line.texture ? &it->second.line : nullptr;
    }
    TextEntry entry;
    entry.lastUsed = frame_;
    if (auto* font = static_cast<TTF_Font*>(fonts_.font(pixelSize))) {
        if (SDL_Surface* s =
                TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
            entry.line = Line{upload(renderer_, s), s->w, s->h};
            SDL_FreeSurface(s);
        }
    }
    // A line that cannot be drawn is remembered too, so it is not retried every frame.
    auto& stored = texts_[std::move(key)] = entry;
    return stored.line.texture ? &stored.line : nullptr;
}

}  // namespace platform::render
