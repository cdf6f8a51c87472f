/*
 * Applies a mask picture to a block of rendered pixels. The mask is first reduced to one float per
 * pixel; then each output pixel is mapped into the mask, sampled bilinearly, and has its alpha
 * scaled by the result. Pixels come in with premultiplied colours, four bytes each in packed rows,
 * and leave with straight ones. An upright mapping takes a quicker path that must give the same
 * values as the general one.
 */
#include "mask.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

MaskLuminance luminanceOf(SDL_Surface* maskRgba) {
    MaskLuminance out;
    if (!maskRgba) return out;
    out.w = maskRgba->w;
    out.h = maskRgba->h;
    out.values.resize(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h));
    if (SDL_MUSTLOCK(maskRgba)) SDL_LockSurface(maskRgba);
    for (int y = 0; y < out.h; ++y) {
        // The surface's rows may be padded, so they are reached through its pitch, while the
        // values are packed at w per row.
        const auto* p = static_cast<const std::uint8_t*>(maskRgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * maskRgba->pitch;
        float* row = out.values.data() + static_cast<std::ptrdiff_t>(y) * out.w;
        for (int x = 0; x < out.w; ++x, p += 4) {
            // The weights add up to 1, so opaque white gives 1 and opaque black 0. Alpha is
            // multiplied in below, so a transparent mask pixel hides the output whatever its
            // colour.
            const float l = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
            row[x] = l * (p[3] / 255.0f);
        }
    }
    if (SDL_MUSTLOCK(maskRgba)) SDL_UnlockSurface(maskRgba);
    return out;
}

namespace {

// A premultiplied colour value c at alpha a returned to straight alpha, at [a * 256 + c]:
// looked up, so the pixel loop needs no division.
const std::vector<std::uint8_t>& straightColours() {
    // Built on first use and shared from then on; the language runs this initialisation once even
    // when several threads arrive together.
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256, 0);
        // Starts at 1 because alpha 0 cannot be divided by; its row stays zero. Adding a / 2
        // rounds to nearest: c 64 at a 128 gives 16384 / 128 = 128. A colour above its alpha is
        // capped at 255.
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                t[a * 256 + c] = static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
        return t;
    }();
    return table;
}

}  // namespace

void applyMask(std::vector<std::uint8_t>& pixels, int w, int h, int originX, int originY,
               const MaskLuminance& mask, const Affine& outputToMask) {
    const int mw = mask.w, mh = mask.h;
    if (mw <= 0 || mh <= 0 || w <= 0 || h <= 0) return;
    const float* lum = mask.values.data();

    // Bilinear sample of the luminance at a mask point (pixel centres at +0.5).
    auto sample = [&](double mx, double my) -> float {
        // Mask pixel i has its centre at i + 0.5, so mx = 3.0 gives 2.5, half of pixel 2 and half
        // of pixel 3.
        const double fx = mx - 0.5, fy = my - 0.5;
        // Beyond these bounds both neighbours lie outside the mask. Within one pixel of the edge
        // one neighbour still counts, so the mask fades out softly. Returning here also keeps far
        // points from overflowing the casts to int.
        if (fx <= -1 || fy <= -1 || fx >= mw || fy >= mh) return 0.0f;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
        auto at = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= mw || y >= mh) return 0.0f;
            return lum[static_cast<std::ptrdiff_t>(y) * mw + x];
        };
        const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
        const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    };

    const std::uint8_t* straight = straightColours().data();
    // The mapping is affine: along a row the mask point moves by a fixed step.
    const Point o = outputToMask.apply({0, 0});
    const Point ex = outputToMask.apply({1, 0});
    const Point ey = outputToMask.apply({0, 1});
    // Subtracting the mapped origin removes the translation: (dxx, dxy) is the mask step for one
    // output pixel to the right, (dyx, dyy) for one down.
    const double dxx = ex.x - o.x, dxy = ex.y - o.y;
    const double dyx = ey.x - o.x, dyy = ey.y - o.y;
    // The colours are looked up with the old alpha, so they must be converted before k lowers it.
    // Adding 0.5 rounds to nearest: alpha 201 with k 0.5 becomes 101.
    auto finish = [&](std::uint8_t* p, float k) {
        const std::uint8_t* row = straight + p[3] * 256;
        for (int c = 0; c < 3; ++c) p[c] = row[p[c]];
        p[3] = static_cast<std::uint8_t>(static_cast<float>(p[3]) * k + 0.5f);
    };
    if (dxy == 0 && dyx == 0) {
        // Upright: the sampling columns are the same on every row, so they are worked out
        // once (the same arithmetic as below, so the same values).
        struct Column {
            int x0;
            float tx;
            bool inside;
        };
        std::vector<Column> columns(static_cast<std::size_t>(w));
        // The position then grows by repeated addition, just as in the general loop; multiplying
        // for each column would round differently and the two paths could drift apart.
        double mx = o.x + dxx * (originX + 0.5) + dyx * (originY + 0.5);
        for (auto& col : columns) {
            const double fx = mx - 0.5;
            // An outside column gets x0 = 0 without casting its fx, which may be too large for an
            // int; the flag is tested before x0 is used.
            col.inside = fx > -1 && fx < mw;
            col.x0 = col.inside ? static_cast<int>(std::floor(fx)) : 0;
            col.tx = static_cast<float>(fx - col.x0);
            mx += dxx;
        }
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = pixels.data() + static_cast<std::ptrdiff_t>(y) * w * 4;
            const double px = originX + 0.5, py = originY + y + 0.5;
            const double fy = o.y + dxy * px + dyy * py - 0.5;
            const bool rowInside = fy > -1 && fy < mh;
            const int y0 = rowInside ? static_cast<int>(std::floor(fy)) : 0;
            const float ty = static_cast<float>(fy - y0);
            // A null pointer stands for the row above the mask or below it and is read as 0, which
            // gives the same soft edge as sample.
            const float* upper = y0 >= 0 ? lum + static_cast<std::ptrdiff_t>(y0) * mw : nullptr;
            const float* lower =
                y0 + 1 < mh ? lum + static_cast<std::ptrdiff_t>(y0 + 1) * mw : nullptr;
            for (int x = 0; x < w; ++x, p += 4) {
                // The same result finish would give, as the table's row for alpha 0 is zero, but
                // without the sampling.
                if (p[3] == 0) {
                    p[0] = p[1] = p[2] = 0;
                    continue;
                }
                const Column& col = columns[static_cast<std::size_t>(x)];
                // Outside the mask k stays 0, which makes the pixel fully transparent.
                float k = 0.0f;
                if (rowInside && col.inside) {
                    const int x0 = col.x0;
                    const float tx = col.tx;
                    auto at = [&](const float* r, int xi) -> float {
                        return r && xi >= 0 && xi < mw ? r[xi] : 0.0f;
                    };
                    const float top = at(upper, x0) * (1 - tx) + at(upper, x0 + 1) * tx;
                    const float bottom = at(lower, x0) * (1 - tx) + at(lower, x0 + 1) * tx;
                    k = top * (1 - ty) + bottom * ty;
                }
                finish(p, k);
            }
        }
        return;
    }
    // With rotation or shear both mask coordinates change along a row, so the neighbours are
    // worked out for each pixel.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = pixels.data() + static_cast<std::ptrdiff_t>(y) * w * 4;
        const double px = originX + 0.5, py = originY + y + 0.5;
        double mx = o.x + dxx * px + dyx * py;
        double my = o.y + dxy * px + dyy * py;
        // The steps stand in the loop header so that a skipped pixel still moves the mask point
        // along.
        for (int x = 0; x < w; ++x, p += 4, mx += dxx, my += dxy) {
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            finish(p, sample(mx, my));
        }
    }
}

}  // namespace platform::render
