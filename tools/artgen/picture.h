#pragma once

// Pictures in memory for artgen: premultiplied RGBA in floats, so scaling and
// layering never fringe at transparent edges.

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
    Uint8 r = 200, g = 200, b = 200, a = 255;
};

bool parseColor(const std::string& s, Rgba& out);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<std::array<float, 4>> px;  // premultiplied r, g, b, a in 0..1

    Picture() = default;
    Picture(int width, int height) : w(width), h(height), px(std::size_t(width) * height) {}
    std::array<float, 4>& at(int x, int y) { return px[std::size_t(y) * w + x]; }
    const std::array<float, 4>& at(int x, int y) const { return px[std::size_t(y) * w + x]; }
    bool empty() const { return w <= 0 || h <= 0; }
};

std::optional<Picture> loadPicture(const std::filesystem::path& file);
bool savePicture(const Picture& p, const std::filesystem::path& file);
Picture fromSurface(SDL_Surface* s);

Picture flat(int w, int h, Rgba c);
Picture gradient(int w, int h, Rgba top, Rgba bottom);
// A round light, brightest in the middle, fading to clear at the edges.
Picture glow(int w, int h, Rgba c);
Picture crop(const Picture& p, Rect r);
// The smallest rectangle holding every pixel that is not (nearly) clear.
Rect opaqueBounds(const Picture& p);
Picture flipped(const Picture& p);
Picture flippedVertically(const Picture& p);
// Sharp for pixel art: whole-number steps by nearest neighbour, the rest filtered.
Picture resized(const Picture& p, int w, int h);
// Packaged sprites mark their team colour in a fixed magenta ramp; this paints it in `c`.
void recolourTeam(Picture& p, Rgba c);
void blend(Picture& p, Rgba c, float amount);  // towards c, keeping each pixel's coverage
void multiplyAlpha(Picture& p, float k);
// Draws src over dst with its top-left corner at (x, y).
void over(Picture& dst, const Picture& src, int x, int y);
void frame(Picture& p, Rect r, Rgba c, int thickness);
// A dark halo around the opaque pixels, so a figure reads on any ground.
Picture outlined(const Picture& p, Rgba c, int radius);
// A text centred in r (shrunk to fit), light with a dark outline unless told otherwise.
void label(Picture& p, TTF_Font* font, TTF_Font* outlineFont, const std::string& text, Rect r,
           Rgba fill, Rgba outline);

}  // namespace artgen
