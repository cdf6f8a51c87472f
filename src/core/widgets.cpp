/*
 * Builds small battle and menu pieces from images, text and rectangles, and keeps gauges up to
 * date. The make functions return objects for the caller to place, except makeGauge, which draws
 * straight into the caller's group. A Gauge carries its left edge from makeGauge to each
 * updateGauge call, which needs it to keep the fill anchored there.
 */
#include "core/widgets.h"

#include <cmath>

#include "core/motions.h"

namespace game {

namespace {
constexpr double kLabelMaxWidth = 42;
constexpr double kPieceSize = 51;
}  // namespace

std::shared_ptr<platform::Group> makeFreeButton(const DrawEnv& env, std::string_view label,
                                                std::optional<platform::Color> rgba,
                                                TextStyle style) {
    auto group = newDetachedGroup(env);
    auto image = setImage(env, *group, "image/ui/button.png");
    image->xScale = image->yScale = 0.5;
    auto text = drawText(env, label, 0, 0, 13, rgba, style);
    text->x = 1;
    // Only the width is squeezed: a label 84 wide gets xScale 42 / 84 = 0.5 and keeps its height.
    if (text->width() >= kLabelMaxWidth) text->xScale = kLabelMaxWidth / text->width();
    group->insert(text);
    return group;
}

// The order of the setImage calls is the stacking order: base, art, frame, then the enemy mark on
// top.
std::shared_ptr<CharaPiece> makeCharaPiece(const DrawEnv& env, UnitType kind,
                                           const CharaPieceInfo& info) {
    auto piece = std::make_shared<CharaPiece>(&env.stage());
    const std::string atb = std::to_string(info.atb);
    setImage(env, *piece, "image/battle/piece_b_" + atb + ".png");
    piece->chara =
        setImage(env, *piece, "image/document/chara/" + std::to_string(info.no) + ".png");
    setImage(env, *piece, "image/battle/piece_t_" + atb + ".png");
    if (kind == UnitType::enemy) {
        auto mark = setImage(env, *piece, "image/battle/enemy_mark.png");
        mark->x = 30;
        mark->y = 17;
        mark->alpha = 0.75;
    }
    // Measured once all layers are in, since the scale must cover the whole token. The axes are
    // scaled separately, so 102 x 85 gets 0.5 and 0.6 and comes out 51 x 51. A zero size leaves
    // that axis unscaled.
    const double w = piece->width(), h = piece->height();
    if (w > 0) piece->xScale = kPieceSize / w;
    if (h > 0) piece->yScale = kPieceSize / h;
    piece->x = 0;
    piece->y = 0;
    return piece;
}

Gauge makeGauge(platform::Group& group, double width, double height,
                const std::pair<platform::Color, platform::Color>& colours) {
    Gauge g;
    g.base = group.newRect(0, 0, width, height);
    g.base->setFillColor(colours.first.r, colours.first.g, colours.first.b, colours.first.a);
    g.fill = group.newRect(0, 0, width, height);
    g.fill->setFillColor(colours.second.r, colours.second.g, colours.second.b, colours.second.a);
    // The bars are centred on 0, so a width of 100 puts the left edge at -50.
    g.baseX = -width / 2;
    return g;
}

void updateGauge(double value, double max, Gauge& gauge, std::optional<platform::Point> position,
                 std::optional<platform::Color> rgba) {
    if (!gauge.fill || !gauge.base) return;
    if (position) {
        gauge.base->x = position->x;
        gauge.base->y = position->y;
        // The left edge must follow the move, because the last line places the fill from it.
        gauge.baseX = position->x - gauge.base->width() * std::abs(gauge.base->xScale) / 2;
        gauge.fill->x = position->x;
        gauge.fill->y = position->y;
    }
    if (rgba) gauge.fill->setFillColor(rgba->r, rgba->g, rgba->b, rgba->a);
    // A max of zero counts as an empty gauge instead of dividing by zero.
    const double ratio = max != 0 ? value / max : 0;
    if (ratio > 0) {
        gauge.fill->xScale = ratio;
        gauge.fill->alpha = 1;
    } else {
        // An empty fill is hidden by its alpha, and its scale stays just above zero.
        gauge.fill->xScale = 0.001;
        gauge.fill->alpha = 0;
    }
    // Scaling works about the centre, so the centre is shifted to hold the left edge still. With
    // width 100, baseX -50 and ratio 0.25, x is -50 + 12.5 = -37.5 and the fill spans -50 to -25.
    gauge.fill->x = gauge.baseX + gauge.fill->width() * gauge.fill->xScale / 2;
}

std::shared_ptr<platform::Group> makeSelectCursor(const DrawEnv& env) {
    auto group = newDetachedGroup(env);
    auto lower = setImage(env, *group, "image/battle/select_1.png");
    lower->xScale = lower->yScale = 0.5;
    auto upper = setImage(env, *group, "image/battle/select_2.png");
    upper->xScale = upper->yScale = 0.5;
    // Only the upper image is animated, so the lower one remains visible throughout the pulse.
    repeatMotionB(env.tweens(), upper, 500, {{"alpha", 0}});
    return group;
}

std::shared_ptr<platform::Image> makeDropPiece(const DrawEnv& env, int atb, int rare) {
    return loadImage(env,
                     "image/piece/" + std::to_string(atb) + "_" + std::to_string(rare) + ".png");
}

}  // namespace game
