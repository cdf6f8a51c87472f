/*
 * Turns a colour filter into a cache key and into filtered pixels. Key and pixels round exposure,
 * intensity and contrast with the same function, so for these filters equal keys mean equal
 * pictures. Hue mixes the three channels through a matrix, while the other kinds map each channel
 * alone through a table of 256 entries.
 */
#include "filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace platform::render {

namespace {

// Two decimals are finer than the eye can follow in a tweened flash, and
// keep the cache from growing with every frame of it.
double step(double v) {
    // 0.126 becomes 0.13 and 0.004 becomes 0. Halves round away from zero, so positive and
    // negative values behave alike.
    return std::round(v * 100.0) / 100.0;
}

Uint8 toByte(double v) {
    // Filters can push a value outside 0 to 1: 1.5 gives 383, which is cut to 255, where the bare
    // cast would wrap it to 127.
    return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

}  // namespace

std::optional<std::string> filterKey(const Filter& f) {
    char buf[64];
    switch (f.kind) {
        case FilterKind::None:
            return std::nullopt;
        case FilterKind::Exposure:
            // The test uses the rounded value, so an exposure of 0.004 counts as no filter and
            // takes up no cache entry.
            if (step(f.exposure) == 0) return std::nullopt;
            std::snprintf(buf, sizeof buf, "exposure:%.2f", step(f.exposure));
            break;
        case FilterKind::Brightness:
            if (step(f.intensity) == 0) return std::nullopt;
            std::snprintf(buf, sizeof buf, "brightness:%.2f", step(f.intensity));
            break;
        case FilterKind::Contrast:
            // Contrast is a factor, so its neutral value is 1 where exposure and brightness have
            // 0.
            if (step(f.contrast) == 1) return std::nullopt;
            std::snprintf(buf, sizeof buf, "contrast:%.2f", step(f.contrast));
            break;
        case FilterKind::Hue: {
            // fmod keeps the sign, hence the added 360: -90 becomes 270, and 30 becomes 390 and
            // then 30 again. Equivalent turns so share one key.
            const double a = std::fmod(std::fmod(std::round(f.angle), 360.0) + 360.0, 360.0);
            if (a == 0) return std::nullopt;
            std::snprintf(buf, sizeof buf, "hue:%.0f", a);
            break;
        }
        case FilterKind::Invert:
            return std::string("invert");
    }
    return std::string(buf);
}

SDL_Surface* applyFilter(SDL_Surface* rgba, const Filter& f) {
    if (!rgba) return nullptr;
    // The conversion makes a new surface, so the caller's pixels stay untouched, and it fixes the
    // byte order that p[0] to p[2] rely on.
    SDL_Surface* out = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_RGBA32, 0);
    if (!out) return nullptr;
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    // Read after locking, since a surface that needs a lock has a valid pixel pointer only while
    // locked.
    auto* pixels = static_cast<Uint8*>(out->pixels);

    if (f.kind == FilterKind::Hue) {
        const double a = step(f.angle) * std::numbers::pi / 180.0;
        // Each row of the matrix below adds up to 1 at any angle, so greys keep their value; at
        // angle 0 it is the identity.
        const double c = std::cos(a), s = std::sin(a);
        // Rotation about the grey axis, weighted by luminance.
        const double mtx[3][3] = {{0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715,
                                   0.072 - c * 0.072 + s * 0.928},
                                  {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140,
                                   0.072 - c * 0.072 - s * 0.283},
                                  {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715,
                                   0.072 + c * 0.928 + s * 0.072}};
        for (int y = 0; y < out->h; ++y) {
            // Rows are reached through the pitch, which can exceed w * 4 when SDL pads them.
            Uint8* p = pixels + static_cast<std::ptrdiff_t>(y) * out->pitch;
            for (int x = 0; x < out->w; ++x, p += 4) {
                // All three channels are read before the first is written, because each result
                // depends on all of them.
                const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
                p[0] = toByte(mtx[0][0] * r + mtx[0][1] * g + mtx[0][2] * b);
                p[1] = toByte(mtx[1][0] * r + mtx[1][1] * g + mtx[1][2] * b);
                p[2] = toByte(mtx[2][0] * r + mtx[2][1] * g + mtx[2][2] * b);
            }
        }
    } else {
        // Each channel is mapped on its own here, so pow runs 256 times at most, however large the
        // picture is.
        std::array<Uint8, 256> lut{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            double o = v;
            switch (f.kind) {
                case FilterKind::Exposure:
                    o = v * std::pow(2.0, step(f.exposure));
                    break;
                case FilterKind::Brightness:
                    o = v + step(f.intensity);
                    break;
                case FilterKind::Contrast:
                    // A contrast of 2 takes 0.75 to 1 and 0.25 to 0, while 0.5 stays where it is.
                    o = (v - 0.5) * step(f.contrast) + 0.5;
                    break;
                case FilterKind::Invert:
                    o = 1.0 - v;
                    break;
                default:
                    break;
            }
            lut[static_cast<std::size_t>(i)] = toByte(o);
        }
        for (int y = 0; y < out->h; ++y) {
            Uint8* p = pixels + static_cast<std::ptrdiff_t>(y) * out->pitch;
            for (int x = 0; x < out->w; ++x, p += 4) {
                p[0] = lut[p[0]];
                p[1] = lut[p[1]];
                p[2] = lut[p[2]];
            }
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return out;
}

}  // namespace platform::render
