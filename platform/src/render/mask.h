#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace platform::render {

// A mask's luminance times its own alpha, 0 to 1, per mask pixel. Worth keeping between
// frames: a mask is drawn again every frame while its group shows.
struct MaskLuminance {
    int w = 0, h = 0;
    std::vector<float> values;
};
MaskLuminance luminanceOf(SDL_Surface* maskRgba);

// Applies a bitmap mask to a block of pixels that was drawn onto transparent
// black (so its colours are premultiplied by alpha). Each pixel's alpha is
// multiplied by the mask's luminance (times the mask's own alpha) at that
// point, nothing showing outside the mask, and the colours are returned to
// straight alpha, ready to be blended.
//
// pixels: RGBA32, w x h, the block's top-left at (originX, originY) in output
// pixels; outputToMask: output pixel point -> mask pixel point.
void applyMask(std::vector<std::uint8_t>& pixels, int w, int h, int originX, int originY,
               const MaskLuminance& mask, const Affine& outputToMask);

}  // namespace platform::render
