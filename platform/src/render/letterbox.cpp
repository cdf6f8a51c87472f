/*
 * Fits the stage into an output at one common scale, centred, and converts points both ways;
 * toStage is the inverse of toOutput.
 */
#include <algorithm>

#include "platform/render.h"

namespace platform {

Letterbox Letterbox::fit(int outputWidth, int outputHeight) {
    Letterbox b;
    b.outputWidth = std::max(0, outputWidth);
    b.outputHeight = std::max(0, outputHeight);
    // The smaller ratio lets the whole stage fit, and the other axis gets the bars.
    b.scale = std::min(b.outputWidth / kStageWidth, b.outputHeight / kStageHeight);
    // toStage divides by this scale.
    if (!(b.scale > 0)) b.scale = 1;  // an empty output: keep the maths finite
    b.offsetX = (b.outputWidth - kStageWidth * b.scale) / 2;
    b.offsetY = (b.outputHeight - kStageHeight * b.scale) / 2;
    return b;
}

Point Letterbox::toOutput(Point p) const {
    return {offsetX + p.x * scale, offsetY + p.y * scale};
}

Point Letterbox::toStage(Point p) const {
    return {(p.x - offsetX) / scale, (p.y - offsetY) / scale};
}

}  // namespace platform
