/*
 * Recognises meshes that are really upright images or plain boxes and draws them with SDL's copy
 * and fill calls; a false result hands the mesh back to the caller. The index pattern picks the
 * image or the box path, and each path then checks the corners and colours. Images use cached
 * copies with scale and tint baked in, translucent boxes use one filled texture per colour.
 * Entries carry the frame of their last use, so beginFrame has to be called each frame for unused
 * ones to age out, and forget before a source texture is destroyed.
 */
#include "blit_cache.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace platform::render {

namespace {

// Frames a copy or a fill is kept after its last use.
constexpr std::uint64_t kKeepFrames = 30;
constexpr std::size_t kMaxCopies = 64;
// 4u << 20 is 4194304 pixels, which at four bytes each comes to 16 MiB of copies.
constexpr std::size_t kMaxCopyPixels = 4u << 20;
constexpr std::size_t kMaxFills = 16;

bool same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool white(SDL_Color c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// Compares indices relative to the first, so 7, 8, 9 would match 0, 1, 2; draw therefore also
// tests idx[0] == 0. The caller must have checked the index count, because up to want.size()
// entries are read.
bool pattern(const int* idx, std::initializer_list<int> want) {
    int i = 0;
    for (int w : want)
        if (idx[i++] != idx[0] + w) return false;
    return true;
}

}  // namespace

BlitCache::BlitCache(SDL_Renderer* renderer) : sdl_(renderer) {}

BlitCache::~BlitCache() {
    clear();
}

// The cache owns the textures in both lists, but neither the renderer nor the source textures. It
// has to be emptied while the renderer still exists, since SDL frees a renderer's textures along
// with it.
void BlitCache::clear() {
    for (auto& c : copies_) SDL_DestroyTexture(c.texture);
    for (auto& f : fills_) SDL_DestroyTexture(f.texture);
    copies_.clear();
    fills_.clear();
    copyPixels_ = 0;
}

void BlitCache::beginFrame() {
    ++frame_;
    std::erase_if(copies_, [&](const Copy& c) {
        // A copy last used in frame 100 survives frame 130, a difference of 30, and goes in frame
        // 131. lastUsed is only ever set from frame_, so the unsigned subtraction cannot wrap.
        const bool stale = frame_ - c.lastUsed > kKeepFrames;
        if (stale) {
            // The total has to shrink with each copy dropped, or trim would evict copies for
            // pixels no longer held.
            copyPixels_ -= static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h);
            SDL_DestroyTexture(c.texture);
        }
        return stale;
    });
    std::erase_if(fills_, [&](const Fill& f) {
        const bool stale = frame_ - f.lastUsed > kKeepFrames;
        if (stale) SDL_DestroyTexture(f.texture);
        return stale;
    });
}

// Copies are found by the source's address, which SDL may give to a new texture once the old one
// is destroyed. Without this call copyOf could then return the old picture for the new texture.
void BlitCache::forget(SDL_Texture* source) {
    std::erase_if(copies_, [&](const Copy& c) {
        if (c.source != source) return false;
        copyPixels_ -= static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h);
        SDL_DestroyTexture(c.texture);
        return true;
    });
}

// Drops the least recently used copies until `keep` more pixels fit.
void BlitCache::trim(std::size_t keep) {
    // Reaching kMaxCopies already evicts, which leaves room for the entry copyOf is about to add.
    // The loop ends at the latest with an empty list, and copyOf has turned away anything that
    // would not fit even then.
    while (!copies_.empty() &&
           (copies_.size() >= kMaxCopies || copyPixels_ + keep > kMaxCopyPixels)) {
        auto oldest =
            std::min_element(copies_.begin(), copies_.end(),
                             [](const Copy& a, const Copy& b) { return a.lastUsed < b.lastUsed; });
        copyPixels_ -= static_cast<std::size_t>(oldest->w) * static_cast<std::size_t>(oldest->h);
        SDL_DestroyTexture(oldest->texture);
        copies_.erase(oldest);
    }
}

bool BlitCache::draw(SDL_Texture* tex, SDL_BlendMode blend, const SDL_Vertex* v, std::size_t vn,
                     const int* idx, std::size_t in, bool opaque, const SDL_Rect& clip) {
    // Opacity counts only for plain blending: in the other modes a pixel with full alpha may still
    // mix with what lies beneath, so copying it would change the picture.
    if (tex && vn == 4 && in == 6 && pattern(idx, {0, 1, 2, 0, 2, 3}) && idx[0] == 0)
        return drawImage(tex, blend, v, opaque && blend == SDL_BLENDMODE_BLEND, clip);
    // Vertex 0 is the centre shared by the four triangles, and the last of them closes the ring by
    // returning to vertex 1.
    if (!tex && blend == SDL_BLENDMODE_BLEND && vn == 5 && in == 12 && idx[0] == 0 &&
        pattern(idx, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}))
        return drawBox(v);
    return false;
}

// A quad as the image's draw makes it: corners top-left, bottom-left, bottom-right,
// top-right, the whole texture, one colour, upright and not mirrored.
bool BlitCache::drawImage(SDL_Texture* tex, SDL_BlendMode blend, const SDL_Vertex* v, bool opaque,
                          const SDL_Rect& clip) {
    const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    // Written as a negated condition so that a NaN coordinate, which fails every comparison here,
    // is refused too. The two less-than tests refuse mirrored and empty quads.
    if (!(p0.x == p1.x && p2.x == p3.x && p0.y == p3.y && p1.y == p2.y && p0.x < p2.x &&
          p0.y < p2.y))
        return false;
    const SDL_Color c = v[0].color;
    if (!same(c, v[1].color) || !same(c, v[2].color) || !same(c, v[3].color)) return false;
    if (v[0].tex_coord.x != 0 || v[0].tex_coord.y != 0 || v[1].tex_coord.x != 0 ||
        v[1].tex_coord.y != 1 || v[2].tex_coord.x != 1 || v[2].tex_coord.y != 1 ||
        v[3].tex_coord.x != 1 || v[3].tex_coord.y != 0)
        return false;
    // Keeps the casts below within the range of int; converting a larger float would be undefined.
    if (!(std::abs(p0.x) < 1e6f && std::abs(p0.y) < 1e6f && p2.x - p0.x < 1e5f &&
          p2.y - p0.y < 1e5f))
        return false;
    // SDL turns such a quad into a blit at these whole pixels (truncated, not rounded).
    const SDL_Rect dst{static_cast<int>(p0.x), static_cast<int>(p0.y),
                       static_cast<int>(p2.x - p0.x), static_cast<int>(p2.y - p0.y)};
    if (dst.w <= 0 || dst.h <= 0) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
    // Blending an opaque pixel copies it; copying outright skips a test per pixel.
    const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : blend;
    // At its own size and without a tint the source itself can be blitted, so no copy is needed.
    if (tw == dst.w && th == dst.h && white(c)) {
        if (!opaque) return false;  // fast already
        SDL_SetTextureBlendMode(tex, mode);
        SDL_RenderCopy(sdl_, tex, nullptr, &dst);
        return true;
    }
    if (c.a == 0) return true;
    SDL_Texture* copy = copyOf(tex, dst.w, dst.h, c, clip);
    if (!copy) return false;
    SDL_SetTextureBlendMode(copy, mode);
    SDL_RenderCopy(sdl_, copy, nullptr, &dst);
    return true;
}

// The tint is part of the key because it is baked into the copy. A picture whose size or tint
// changes each frame misses each time, and trim and beginFrame keep such copies from piling up.
// The returned texture stays owned by the cache.
SDL_Texture* BlitCache::copyOf(SDL_Texture* tex, int w, int h, SDL_Color mod,
                               const SDL_Rect& clip) {
    for (auto& c : copies_) {
        if (c.source == tex && c.w == w && c.h == h && same(c.mod, mod)) {
            c.lastUsed = frame_;
            return c.texture;
        }
    }
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Tested before trim, which would otherwise throw out every copy for a picture that cannot
    // fit.
    if (pixels > kMaxCopyPixels) return nullptr;
    trim(pixels);
    SDL_Texture* copy =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    // Scaled and modulated as the slow draw does it, only without blending.
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The source's own modulation and blend mode are read first, so they can be put back after the
    // copy pass has changed them.
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    SDL_GetTextureBlendMode(tex, &blend);
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    bool made = SDL_SetRenderTarget(sdl_, copy) == 0;
    if (made) {
        // The whole copy must be painted, not just the part visible now, because later frames may
        // reuse it under another clip.
        SDL_RenderSetClipRect(sdl_, nullptr);
        // Without blending the source's alpha is written as it is; a new target texture has
        // undefined contents that must not shine through.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(tex, mod.a);
        made = SDL_RenderCopy(sdl_, tex, nullptr, nullptr) == 0;
        SDL_SetTextureColorMod(tex, r, g, b);
        SDL_SetTextureAlphaMod(tex, a);
        SDL_SetTextureBlendMode(tex, blend);
    }
    // Runs even when the copy failed, so the caller's target and clip are back before anything
    // else is drawn.
    SDL_SetRenderTarget(sdl_, previous);
    SDL_RenderSetClipRect(sdl_, &clip);
    if (!made) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    copies_.push_back(Copy{tex, w, h, mod, copy, frame_});
    copyPixels_ += pixels;
    return copy;
}

// A box as the rectangle's draw makes it: a fan from its centre around the corners
// top-left, top-right, bottom-right, bottom-left, one colour, upright.
bool BlitCache::drawBox(const SDL_Vertex* v) {
    const SDL_FPoint p1 = v[1].position, p2 = v[2].position, p3 = v[3].position, p4 = v[4].position;
    if (!(p1.y == p2.y && p2.x == p3.x && p3.y == p4.y && p4.x == p1.x && p1.x < p2.x &&
          p1.y < p4.y))
        return false;
    const SDL_Color c = v[0].color;
    for (int i = 1; i < 5; ++i)
        if (!same(c, v[i].color)) return false;
    if (!(std::abs(p1.x) < 1e6f && std::abs(p1.y) < 1e6f && std::abs(p3.x) < 1e6f &&
          std::abs(p3.y) < 1e6f))
        return false;
    // The triangles paint the pixels from the one holding the top-left corner up to the one
    // holding the bottom-right corner, that one left out.
    const int x0 = static_cast<int>(std::floor(p1.x)), y0 = static_cast<int>(std::floor(p1.y));
    // Corners at x 10.6 and 20.4 give 10 and 20, so pixels 10 to 19 are filled. Unlike a cast,
    // floor also takes -0.5 down to -1.
    const SDL_Rect dst{x0, y0, static_cast<int>(std::floor(p3.x)) - x0,
                       static_cast<int>(std::floor(p3.y)) - y0};
    // A box that covers no pixel or is fully transparent counts as drawn, which spares the caller
    // a pointless geometry call.
    if (dst.w <= 0 || dst.h <= 0 || c.a == 0) return true;
    if (c.a == 255) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl_, &dst);
        return true;
    }
    SDL_Texture* fill = fillOf(c, dst.w, dst.h);
    if (!fill) return false;
    // The fill may be larger than the box, so only a part of the box's size is taken, which keeps
    // the blit unscaled.
    const SDL_Rect src{0, 0, dst.w, dst.h};
    SDL_RenderCopy(sdl_, fill, &src, &dst);
    return true;
}

// Holds at most one texture per colour, grown to the largest sides asked for. A request for 100 by
// 20 followed by one for 50 by 80 replaces the first texture with one of 100 by 80, which then
// serves both.
SDL_Texture* BlitCache::fillOf(SDL_Color color, int w, int h) {
    auto it = std::find_if(fills_.begin(), fills_.end(),
                           [&](const Fill& f) { return same(f.color, color); });
    if (it != fills_.end() && it->w >= w && it->h >= h) {
        it->lastUsed = frame_;
        return it->texture;
    }
    if (it != fills_.end()) {
        w = std::max(w, it->w);
        h = std::max(h, it->h);
        SDL_DestroyTexture(it->texture);
        fills_.erase(it);
    } else if (fills_.size() >= kMaxFills) {
        auto oldest =
            std::min_element(fills_.begin(), fills_.end(),
                             [](const Fill& a, const Fill& b) { return a.lastUsed < b.lastUsed; });
        SDL_DestroyTexture(oldest->texture);
        fills_.erase(oldest);
    }
    SDL_Texture* tex =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) return nullptr;
    // pixels_ is a scratch buffer kept between calls so that its memory is reused; the loop
    // overwrites all of it.
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = color.r;
        pixels_[i + 1] = color.g;
        pixels_[i + 2] = color.b;
        pixels_[i + 3] = color.a;
    }
    SDL_UpdateTexture(tex, nullptr, pixels_.data(), w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    fills_.push_back(Fill{color, tex, w, h, frame_});
    return tex;
}

}  // namespace platform::render
