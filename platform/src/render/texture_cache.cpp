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
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, Fonts& fonts)
    : renderer_(renderer), fonts_(fonts) {}

TextureCache::~TextureCache() {
    clear();
}

void TextureCache::clear() {
    for (auto& [k, e] : images_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_)
        if (e.line.texture) SDL_DestroyTexture(e.line.texture);
    images_.clear();
    texts_.clear();
}

void TextureCache::beginFrame() {
    ++frame_;
    if (frame_ % kEvictEvery == 0) evict();
}

void TextureCache::evict() {
    std::erase_if(images_, [&](auto& kv) {
        auto& e = kv.second;
        const bool stale = e.data.expired() || (e.filtered && frame_ - e.lastUsed > kKeepFrames);
        if (stale && e.texture) SDL_DestroyTexture(e.texture);
        return stale;
    });
    std::erase_if(texts_, [&](auto& kv) {
        auto& e = kv.second;
        const bool stale = frame_ - e.lastUsed > kKeepFrames;
        if (stale && e.line.texture) SDL_DestroyTexture(e.line.texture);
        return stale;
    });
}

SDL_Texture* TextureCache::image(const std::shared_ptr<ImageData>& data, const Filter& filter) {
    if (!data || !data->surface()) return nullptr;
    const auto fkey = filterKey(filter);
    std::string key = data->key();
    if (fkey) key += "|" + *fkey;
    if (auto it = images_.find(key); it != images_.end()) {
        if (it->second.data.lock() == data) {
            it->second.lastUsed = frame_;
            return it->second.texture;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        images_.erase(it);
    }
    SDL_Texture* tex = nullptr;
    if (fkey) {
        SDL_Surface* filtered = applyFilter(data->surface(), filter);
        if (filtered) {
            tex = upload(renderer_, filtered);
            SDL_FreeSurface(filtered);
        }
    } else {
        tex = upload(renderer_, data->surface());
    }
    if (!tex) return nullptr;
    images_[key] = ImageEntry{data, tex, frame_, fkey.has_value()};
    return tex;
}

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
