#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::render {

// SDL's software renderer blits an upright image at its own size without tint or fade, and
// fills an opaque box, several times faster than it scales, tints, fades or blends. This
// turns such draws into the fast kind with the same pixels (within a step of rounding): an
// image is blitted from a copy already scaled and modulated, kept while it is drawn alike;
// a blended box is blitted from a texture filled with its colour; an opaque box is filled.
class BlitCache {
  public:
    explicit BlitCache(SDL_Renderer* renderer);
    ~BlitCache();
    BlitCache(const BlitCache&) = delete;
    BlitCache& operator=(const BlitCache&) = delete;

    // Draws the mesh the fast way when it is one of those draws; false leaves it to
    // SDL_RenderGeometry. `opaque`: every pixel it paints ends up as its own colour, so
    // an image is copied without blending. `clip` is the current target's clip, restored
    // after a copy is made.
    bool draw(SDL_Texture* tex, SDL_BlendMode blend, const SDL_Vertex* v, std::size_t vn,
              const int* idx, std::size_t in, bool opaque, const SDL_Rect& clip);
    // Counts frames and lets go of copies that went unused.
    void beginFrame();
    // Drops the copies made from a texture about to be destroyed.
    void forget(SDL_Texture* source);
    void clear();
    // Copies held now (for tests of the cache).
    std::size_t copies() const { return copies_.size(); }

  private:
    struct Copy {
        SDL_Texture* source = nullptr;
        int w = 0, h = 0;
        SDL_Color mod{};
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct Fill {
        SDL_Color color{};
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };
    bool drawImage(SDL_Texture* tex, SDL_BlendMode blend, const SDL_Vertex* v, bool opaque,
                   const SDL_Rect& clip);
    bool drawBox(const SDL_Vertex* v);
    SDL_Texture* copyOf(SDL_Texture* tex, int w, int h, SDL_Color mod, const SDL_Rect& clip);
    SDL_Texture* fillOf(SDL_Color color, int w, int h);
    void trim(std::size_t keep);

    SDL_Renderer* sdl_;
    std::uint64_t frame_ = 0;
    std::vector<Copy> copies_;
    std::size_t copyPixels_ = 0;
    std::vector<Fill> fills_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform::render
