/*
 * Loads, generates, transforms, composites and saves pictures whose pixels are four floats, red,
 * green, blue and alpha, with colour already multiplied by alpha. 8-bit colours enter that form
 * through premultiplied(), and savePicture() divides alpha back out on the way to PNG. Between
 * those ends, filtering and blending work directly on the premultiplied values, which keeps hidden
 * colour in transparent pixels from bleeding into visible ones. Functions that return a Picture
 * leave their input alone, while those taking a non-const reference edit it in place. Text goes
 * through the same route: label() turns rendered glyphs into pictures and lays them down with
 * over().
 */
#include "picture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace artgen {

// Accepts #RRGGBB or #RRGGBBAA; without the last pair alpha is 255, so "#FF8000" gives 255, 128,
// 0, 255. On failure out is left untouched, so a caller can preload a default.
bool parseColor(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Checking every digit first matters because std::stoi throws when it finds no number and
    // silently stops early at a bad second digit.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    auto hex = [&](std::size_t i) {
        return static_cast<Uint8>(std::stoi(s.substr(i, 2), nullptr, 16));
    };
    out.r = hex(1);
    out.g = hex(3);
    out.b = hex(5);
    out.a = s.size() == 9 ? hex(7) : 255;
    return true;
}

namespace {

// Scales to 0..1 and multiplies colour by alpha: {255, 0, 0, 128} becomes about {0.5, 0, 0, 0.5}.
std::array<float, 4> premultiplied(Rgba c) {
    const float a = c.a / 255.f;
    return {c.r / 255.f * a, c.g / 255.f * a, c.b / 255.f * a, a};
}

// Filtered resize along one axis: a tent whose width grows when shrinking,
// so a 400-pixel portrait shrunk to 200 averages its neighbours.
Picture resizeAxis(const Picture& p, int n, bool horizontal) {
    const int from = horizontal ? p.w : p.h;
    Picture out(horizontal ? n : p.w, horizontal ? p.h : n);
    const float scale = static_cast<float>(n) / from;
    // Support is the tent's half-width in source pixels. Enlarging keeps it at 1, which is plain
    // linear interpolation; halving makes it 2, so no source pixel is skipped.
    const float support = std::max(1.f, 1.f / scale);
    for (int i = 0; i < n; ++i) {
        // Maps the middle of output pixel i to source coordinates. Going from 400 to 200, i = 1
        // gives centre 2.5, and pixels 1 to 4 get weights 0.25, 0.75, 0.75, 0.25.
        const float centre = (i + 0.5f) / scale - 0.5f;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(from - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<std::pair<int, float>> taps;
        float sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const float w = std::max(0.f, 1.f - std::abs(j - centre) / support);
            if (w > 0) taps.push_back({j, w}), sum += w;
        }
        // Fallback to the closest source pixel, so that sum is never zero in the division below.
        if (taps.empty())
            taps.push_back({std::clamp(static_cast<int>(centre), 0, from - 1), 1.f}), sum = 1;
        const int lines = horizontal ? p.h : p.w;
        for (int k = 0; k < lines; ++k) {
            std::array<float, 4> acc{0, 0, 0, 0};
            for (auto [j, w] : taps) {
                const auto& s = horizontal ? p.at(j, k) : p.at(k, j);
                for (int c = 0; c < 4; ++c) acc[c] += s[c] * w;
            }
            // Dividing by the weights actually used keeps brightness steady at the borders, where
            // part of the tent falls outside the picture.
            for (float& v : acc) v /= sum;
            (horizontal ? out.at(i, k) : out.at(k, i)) = acc;
        }
    }
    return out;
}

// Turns each source pixel into a k by k block, with no new colours introduced.
Picture nearest(const Picture& p, int k) {
    Picture out(p.w * k, p.h * k);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = p.at(x / k, y / k);
    return out;
}

}  // namespace

// The caller keeps ownership of s and must free it; only the converted copy is freed here. RGBA32
// fixes the byte order as R, G, B, A whatever the machine's endianness.
Picture fromSurface(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Picture p(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond 4 * w bytes.
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* q = row + 4 * x;
            p.at(x, y) = premultiplied({q[0], q[1], q[2], q[3]});
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return p;
}

// Returns nullopt when the image can't be opened or decoded.
std::optional<Picture> loadPicture(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return std::nullopt;
    Picture p = fromSurface(s);
    SDL_FreeSurface(s);
    return p;
}

bool savePicture(const Picture& p, const std::filesystem::path& file) {
    std::error_code ec;
    // The error is not examined here: if the folder can't be made, writing the PNG fails and the
    // function returns false.
    std::filesystem::create_directories(file.parent_path(), ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < p.h; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < p.w; ++x) {
            const auto& v = p.at(x, y);
            const float a = std::clamp(v[3], 0.f, 1.f);
            Uint8* q = row + 4 * x;
            // PNG stores straight alpha, so colour is divided by alpha: 0.25 at alpha 0.5 is saved
            // as 128. Fully transparent pixels are written as black to avoid dividing by zero.
            for (int c = 0; c < 3; ++c)
                q[c] = a > 0 ? static_cast<Uint8>(std::lround(std::clamp(v[c] / a, 0.f, 1.f) * 255))
                             : 0;
            q[3] = static_cast<Uint8>(std::lround(a * 255));
        }
    }
    SDL_UnlockSurface(s);
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

Picture flat(int w, int h, Rgba c) {
    Picture p(w, h);
    std::fill(p.px.begin(), p.px.end(), premultiplied(c));
    return p;
}

// Interpolates premultiplied values, so a fade to a transparent colour doesn't pass through that
// colour's hidden tint. With h = 5 the rows use t = 0, 0.25, 0.5, 0.75, 1; a single row takes the
// top colour.
Picture gradient(int w, int h, Rgba top, Rgba bottom) {
    Picture p(w, h);
    const auto a = premultiplied(top), b = premultiplied(bottom);
    for (int y = 0; y < h; ++y) {
        const float t = h > 1 ? static_cast<float>(y) / (h - 1) : 0;
        std::array<float, 4> v;
        for (int c = 0; c < 4; ++c) v[c] = a[c] + (b[c] - a[c]) * t;
        for (int x = 0; x < w; ++x) p.at(x, y) = v;
    }
    return p;
}

Picture glow(int w, int h, Rgba c) {
    Picture p(w, h);
    const auto v = premultiplied(c);
    const float cx = (w - 1) / 2.f, cy = (h - 1) / 2.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are measured in half-widths and half-heights, so the glow is an ellipse
            // that fits the picture and the corners stay transparent.
            const float dx = (x - cx) / (w / 2.f), dy = (y - cy) / (h / 2.f);
            const float t = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            // Smoothstep easing flattens the falloff at the centre and the rim: t = 0.25 gives
            // about 0.16, t = 0.5 gives 0.5.
            const float k = t * t * (3 - 2 * t);
            for (int i = 0; i < 4; ++i) p.at(x, y)[i] = v[i] * k;
        }
    return p;
}

Picture crop(const Picture& p, Rect r) {
    // The origin is clamped before the size because the size limits depend on it: in a 100-wide
    // picture, x = 90 with w = 30 leaves w = 10.
    r.x = std::clamp(r.x, 0, p.w);
    r.y = std::clamp(r.y, 0, p.h);
    r.w = std::clamp(r.w, 0, p.w - r.x);
    r.h = std::clamp(r.h, 0, p.h - r.y);
    Picture out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.at(x, y) = p.at(r.x + x, r.y + y);
    return out;
}

// Smallest rectangle holding the pixels with alpha above 0.06, so faint fringes of up to 15 out of
// 255 don't widen it.
Rect opaqueBounds(const Picture& p) {
    int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)[3] > 0.06f) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // x1 is still -1 when no pixel passed; the whole picture is returned then, not an empty
    // rectangle.
    if (x1 < 0) return {0, 0, p.w, p.h};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Picture flipped(const Picture& p) {
    Picture out(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) out.at(p.w - 1 - x, y) = p.at(x, y);
    return out;
}

Picture flippedVertically(const Picture& p) {
    Picture out(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) out.at(x, p.h - 1 - y) = p.at(x, y);
    return out;
}

// Enlargements of two times or more on both axes first go through nearest() by a whole factor,
// which keeps pixel edges crisp, and the tent filter covers only the remainder. For 10x10 to
// 25x30, k is 2, giving 20x20 before filtering.
Picture resized(const Picture& p, int w, int h) {
    // Also protects the divisions by p.w and p.h below.
    if (p.empty() || w <= 0 || h <= 0) return Picture(std::max(w, 0), std::max(h, 0));
    if (w == p.w && h == p.h) return p;
    const int k = std::min(w / p.w, h / p.h);
    const Picture& base = p;
    Picture big;
    if (k >= 2) big = nearest(base, k);
    const Picture& src = k >= 2 ? big : base;
    Picture out = src.w == w ? src : resizeAxis(src, w, true);
    return out.h == h ? out : resizeAxis(out, h, false);
}

// Replaces the magenta shades listed in ramp with matching shades of c, keeping each pixel's
// alpha; c.a is ignored. Matching is exact, so this belongs before resizing or blending, which
// produce in-between colours that are not in the list.
void recolourTeam(Picture& p, Rgba c) {
    static const Uint32 ramp[] = {0x3F0016, 0x55002A, 0x69003D, 0x7B0045, 0x8C0051,
                                  0x9E005D, 0xB10069, 0xC30074, 0xD6007F, 0xEC008C,
                                  0xEE3D96, 0xEF5BA1, 0xF172AC, 0xF287B6, 0xF49AC1,
                                  0xF6ADCD, 0xF8C1D9, 0xFAD5E5, 0xFDE9F1};
    // Average brightness of 0xEC008C, about 125.3; that entry maps to c itself.
    const float ref = (0xEC + 0x00 + 0x8C) / 3.f;
    for (auto& v : p.px) {
        if (v[3] <= 0) continue;
        const int r = static_cast<int>(std::lround(v[0] / v[3] * 255));
        const int g = static_cast<int>(std::lround(v[1] / v[3] * 255));
        const int b = static_cast<int>(std::lround(v[2] / v[3] * 255));
        const Uint32 key = (Uint32(r) << 16) | (Uint32(g) << 8) | Uint32(b);
        if (std::find(std::begin(ramp), std::end(ramp), key) == std::end(ramp)) continue;
        const float lum = (r + g + b) / 3.f;
        float out[3] = {float(c.r), float(c.g), float(c.b)};
        for (float& o : out) {
            // Darker shades scale c towards black, lighter ones move it towards white. 0x3F0016
            // averages 28.3, so a channel of 200 becomes about 45.
            o = lum <= ref ? o * lum / ref : o + (255 - o) * (lum - ref) / (255 - ref);
            o = std::clamp(o / 255.f, 0.f, 1.f);
        }
        for (int i = 0; i < 3; ++i) v[i] = out[i] * v[3];
    }
}

// Moves colour towards c by amount, 0 to 1, leaving alpha as it is. The target is scaled by the
// pixel's own alpha, so transparent areas stay transparent.
void blend(Picture& p, Rgba c, float amount) {
    const float t[3] = {c.r / 255.f, c.g / 255.f, c.b / 255.f};
    for (auto& v : p.px)
        for (int i = 0; i < 3; ++i) v[i] += (t[i] * v[3] - v[i]) * amount;
}

// Colour must shrink along with alpha to stay premultiplied.
void multiplyAlpha(Picture& p, float k) {
    for (auto& v : p.px)
        for (float& c : v) c *= k;
}

// Source-over compositing with src's top-left corner at x, y. Parts outside dst are skipped, so
// negative offsets are fine.
void over(Picture& dst, const Picture& src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.h) continue;
        for (int sx = 0; sx < src.w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.w) continue;
            const auto& s = src.at(sx, sy);
            auto& d = dst.at(dx, dy);
            for (int c = 0; c < 4; ++c) d[c] = s[c] + d[c] * (1 - s[3]);
        }
    }
}

// Draws the border inwards from the edges of r, t pixels thick. Each pixel is visited once, so a
// translucent colour doesn't double up at the corners.
void frame(Picture& p, Rect r, Rgba c, int t) {
    const auto v = premultiplied(c);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
            const bool edge =
                x < r.x + t || y < r.y + t || x >= r.x + r.w - t || y >= r.y + r.h - t;
            if (!edge) continue;
            auto& d = p.at(x, y);
            for (int i = 0; i < 4; ++i) d[i] = v[i] + d[i] * (1 - v[3]);
        }
}

// Gives each pixel the strongest alpha found within a disc of the given radius, tints that with c,
// then puts the original on top. The result keeps p's size, so artwork needs a transparent margin
// of radius pixels or its outline is cut off.
Picture outlined(const Picture& p, Rgba c, int radius) {
    Picture halo(p.w, p.h);
    const auto v = premultiplied(c);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            float a = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > radius * radius) continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < p.w && sy < p.h)
                        a = std::max(a, p.at(sx, sy)[3]);
                }
            for (int i = 0; i < 4; ++i) halo.at(x, y)[i] = v[i] * a;
        }
    over(halo, p, 0, 0);
    return halo;
}

// Centres text in r, shrinking it if it is too wide. The alpha of fill and outline is ignored;
// without an outline font, or if its rendering fails, the plain glyphs are used.
void label(Picture& p, TTF_Font* font, TTF_Font* outlineFont, const std::string& text, Rect r,
           Rgba fill, Rgba outline) {
    if (!font || text.empty()) return;
    SDL_Surface* front = TTF_RenderUTF8_Blended(font, text.c_str(), {fill.r, fill.g, fill.b, 255});
    if (!front) return;
    Picture glyphs = fromSurface(front);
    SDL_FreeSurface(front);
    Picture both = glyphs;
    if (outlineFont) {
        SDL_Surface* back = TTF_RenderUTF8_Blended(outlineFont, text.c_str(),
                                                   {outline.r, outline.g, outline.b, 255});
        if (back) {
            both = fromSurface(back);
            SDL_FreeSurface(back);
            // Outlined glyphs are larger by the outline width on every side, so the fill is
            // shifted by that much to sit in the middle.
            const int ring = TTF_GetFontOutline(outlineFont);
            over(both, glyphs, ring, ring);
        }
    }
    // Leaves a pixel free on each side and scales height by the same factor: 120x20 text in a
    // 102-wide box becomes 100x16.
    if (both.w > r.w - 2 && r.w > 4) {
        const float k = static_cast<float>(r.w - 2) / both.w;
        both = resized(both, r.w - 2, std::max(1, static_cast<int>(both.h * k)));
    }
    over(p, both, r.x + (r.w - both.w) / 2, r.y + (r.h - both.h) / 2);
}

}  // namespace artgen
