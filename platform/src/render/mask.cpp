#include "mask.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

void applyMask(std::vector<std::uint8_t>& pixels, int w, int h, int originX, int originY,
               SDL_Surface* maskRgba, const Affine& outputToMask) {
    if (!maskRgba || w <= 0 || h <= 0) return;
    const int mw = maskRgba->w, mh = maskRgba->h;
    std::vector<float> lum(static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh));
    if (SDL_MUSTLOCK(maskRgba)) SDL_LockSurface(maskRgba);
    for (int y = 0; y < mh; ++y) {
        const auto* p = static_cast<const std::uint8_t*>(maskRgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * maskRgba->pitch;
        for (int x = 0; x < mw; ++x, p += 4) {
            const float l = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
            lum[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) +
                static_cast<std::size_t>(x)] = l * (p[3] / 255.0f);
        }
    }
    if (SDL_MUSTLOCK(maskRgba)) SDL_UnlockSurface(maskRgba);

    // Bilinear sample of the luminance at a mask point (pixel centres at +0.5).
    auto sample = [&](double mx, double my) -> float {
        const double fx = mx - 0.5, fy = my - 0.5;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
        auto at = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= mw || y >= mh) return 0.0f;
            return lum[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) +
                       static_cast<std::size_t>(x)];
        };
        const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
        const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    };

    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = pixels.data() + static_cast<std::ptrdiff_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, p += 4) {
            const int a = p[3];
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            const Point m = outputToMask.apply({originX + x + 0.5, originY + y + 0.5});
            const float k = sample(m.x, m.y);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a));
            p[3] = static_cast<std::uint8_t>(std::lround(a * k));
        }
    }
}

}  // namespace platform::render
