/*
 * Draws text with shadows or outlines and numbers made of digit images, and empties the groups
 * they are drawn into. Both drawText forms end in one routine that puts the shadow copies and then
 * the text into a new group, with separate placement for iOS. Both drawNumOld forms go through
 * drawChars, which adds one image per character to the caller's group. The resetView forms all
 * clear a layer through resetViewB, whether it comes as a pointer or by name.
 */
#include "core/draw_kit.h"

#include <algorithm>
#include <cmath>

#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "core/view.h"
#include "platform/log.h"

namespace game {

namespace {

using platform::Color;

constexpr Color kShadowBrown{20, 10, 0, 255};
constexpr Color kOutlineWhite{255, 255, 255, 255};
constexpr double kShadowAlphaCap = 220;

std::string fontFor(DeviceKind device) {
    return device == DeviceKind::Android ? "migmix-1p-regular" : "MigMix 1P";
}

// One copy of the text (or the text itself) at an offset from the origin.
void addTextPart(platform::Group& group, const platform::TextOptions& options, double dx, double dy,
                 const Color& color) {
    auto t = group.newText(options);
    t->x = dx;
    t->y = dy;
    t->setFillColor(color.r, color.g, color.b, color.a);
}

// Adds the copies that lie under the text: one at each outline offset for the two Full styles,
// else a single one down and to the right by d. The caller adds the text itself afterwards, so
// that it ends up on top. dy moves the copies by the same amount as the text.
void addCopies(platform::Group& group, const platform::TextOptions& options, TextStyle style,
               double shadowAlpha, double d, double dy) {
    if (shadowAlpha <= 0) return;
    if (style == TextStyle::Full || style == TextStyle::FullWhite) {
        Color c = style == TextStyle::Full ? kShadowBrown : kOutlineWhite;
        c.a = shadowAlpha;
        for (const auto& off : kOutlineOffsets)
            addTextPart(group, options, off.x * d, off.y * d + dy, c);
        return;
    }
    Color c = kShadowBrown;
    c.a = shadowAlpha;
    addTextPart(group, options, d, d + dy, c);
}

}  // namespace

void applyProps(platform::DisplayObject& obj, const DisplayProps& props) {
    for (const auto& [name, value] : props) obj.setProperty(name, value);
}

void swallowTouches(platform::DisplayObject& obj) {
    obj.addTouchListener([](const platform::TouchEvent&) { return true; });
    obj.addTapListener([](const platform::TapEvent&) { return true; });
}

// White text in style Full starts at 255 and is capped to 220. Black text with alpha 100 gets 100,
// opaque black gets 0, and in style FullWhite black is treated like any other colour. Only black
// text passes its own transparency on to the shadow.
double textShadowAlpha(const Color& rgba, TextStyle style) {
    double alpha = 255;
    const bool black = rgba.r == 0 && rgba.g == 0 && rgba.b == 0;
    if (style == TextStyle::Plain) {
        alpha = 0;
    } else if (style != TextStyle::FullWhite && black) {
        // Opaque black text needs no shadow; a see-through one gets its own alpha.
        alpha = rgba.a < 255 ? rgba.a : 0;
    }
    return std::min(alpha, kShadowAlphaCap);
}

std::shared_ptr<platform::Group> drawText(const DrawEnv& env, std::string_view text, double width,
                                          double height, double size, std::optional<Color> rgba,
                                          TextStyle style) {
    const Color color = rgba.value_or(Color{255, 255, 255, 255});
    const double shadowAlpha = textShadowAlpha(color, style);
    auto group = newDetachedGroup(env);

    platform::TextOptions options;
    options.text = std::string(text);
    options.font = fontFor(env.device);
    options.size = size;
    // One nonzero side is enough to make a box; the other is then passed on as 0.
    const bool boxed = width != 0 || height != 0;
    if (boxed) {
        options.width = width;
        options.height = height;
    }

    if (env.device != DeviceKind::IOS) {
        addCopies(*group, options, style, shadowAlpha, size / 20, 0);
        addTextPart(*group, options, 0, 0, color);
        return group;
    }

    // iOS draws its font a little high: everything moves down.
    const double dy = size < 10 ? (10 - size) * 0.5 : 0.5;
    // At size 30 the offset is 2 here, against 1.5 on the other devices; text with line breaks
    // laid out below goes back to 1.5.
    double d = size / 15;
    if (!boxed && options.text.find('\n') != std::string::npos) {
        // Laid out in a box as wide as the widest line, so that the breaks hold.
        auto& fonts = env.stage().fonts();
        double widest = 0;
        std::size_t lines = 0;
        for (const auto& line : split(options.text, "\n")) {
            widest = std::max(widest, fonts.measure(line, size));
            ++lines;
        }
        // The probe is copied before width and height are set, so one character is laid out
        // without a box to learn the line height of this font and size.
        platform::TextOptions probe = options;
        probe.text = "|";
        const double lineHeight = fonts.layout(probe)->lineHeight;
        // Rounded up, so that a fraction of a unit can't make the widest line wrap.
        options.width = std::ceil(widest);
        options.height = lineHeight * static_cast<double>(lines);
        d = size / 20;
    }
    addCopies(*group, options, style, shadowAlpha, d, dy);
    addTextPart(*group, options, 0, dy, color);
    return group;
}

std::shared_ptr<platform::Group> drawText(const DrawEnv& env, double number, double width,
                                          double height, double size, std::optional<Color> rgba,
                                          TextStyle style) {
    return drawText(env, platform::numberToText(number), width, height, size, rgba, style);
}

namespace {

void drawChars(const DrawEnv& env, platform::Group& group, const std::string& chars, double x,
               double y, NumAlign align, const NumStyle& style, const std::string& prefix) {
    const double n = static_cast<double>(chars.size());
    const double s = style.spacing;
    // Runs from the last character to the first, so the first one is added to the group last.
    for (std::size_t i = chars.size(); i-- > 0;) {
        const double k = n - static_cast<double>(i);  // 1 for the last character
        // With three characters, spacing 10 and x 100, Right places them at 100, 110 and 120, so
        // the text starts at x; otherwise they stand at 90, 100 and 110, centred on x.
        const double cx =
            align == NumAlign::Right ? x + n * s - k * s : x + s / 2 + n * s / 2 - k * s;
        auto image =
            setImage(env, group, "image/font/" + prefix + std::string(1, chars[i]) + ".png");
        image->x = cx;
        image->y = y;
        image->xScale = style.scale;
        image->yScale = style.scale;
        if (style.rgba)
            image->setFillColor(style.rgba->r, style.rgba->g, style.rgba->b, style.rgba->a);
    }
}

}  // namespace

void drawNumOld(const DrawEnv& env, platform::Group& group, double value, double x, double y,
                NumAlign align, const NumStyle& style) {
    std::string prefix = style.prefix.value_or("");
    // The sign is taken off before the number becomes text and selects other digit images instead:
    // -12 uses "-1.png" and "-2.png". A prefix set by the caller takes precedence over this.
    if (value < 0) {
        value = -value;
        if (!style.prefix) prefix = "-";
    }
    drawChars(env, group, platform::numberToText(value), x, y, align, style, prefix);
}

// The text is used as it is, with no handling of a sign: each character needs an image of its own
// under the prefix.
void drawNumOld(const DrawEnv& env, platform::Group& group, std::string_view text, double x,
                double y, NumAlign align, const NumStyle& style) {
    drawChars(env, group, std::string(text), x, y, align, style, style.prefix.value_or(""));
}

// Children count from 1, so child(numChildren()) is the last one. The loop relies on removeSelf
// taking the child out of the group, as it ends only when none are left.
void resetViewB(platform::Group& group) {
    while (group.numChildren() > 0) group.child(group.numChildren())->removeSelf();
}

// Unlike resetViewB, this empties nested groups from the inside out before removing them, so a
// group that someone still holds is left without children.
void allDelete(platform::Group& group) {
    while (group.numChildren() > 0) {
        const auto child = group.child(group.numChildren());
        if (auto inner = std::dynamic_pointer_cast<platform::Group>(child)) allDelete(*inner);
        child->removeSelf();
    }
}

void resetView(std::initializer_list<platform::Group*> layers) {
    for (auto* layer : layers)
        if (layer) resetViewB(*layer);
}

void resetView(const std::vector<std::shared_ptr<platform::Group>>& layers) {
    for (const auto& layer : layers)
        if (layer) resetViewB(*layer);
}

void resetView(View& view, const std::vector<std::string>& layerNames) {
    const SceneManager& gm = view.gm;
    // Points at the scene manager's own layer pointers, so a layer that does not exist yet is seen
    // as null rather than as an unknown name.
    const std::pair<const char*, const std::shared_ptr<platform::Group>*> layers[] = {
        {"back_ui", &gm.back_ui()},
        {"camera", &gm.camera()},
        {"front_ui", &gm.front_ui()},
        {"status_view", &gm.status_view()},
        {"button_ui", &gm.button_ui()},
        {"front_adv", &gm.front_adv()},
        {"front_message", &gm.front_message()},
        {"touch_effect", &gm.touch_effect()},
    };
    for (const auto& name : layerNames) {
        bool found = false;
        for (const auto& [layerName, layer] : layers) {
            if (name != layerName) continue;
            found = true;
            if (*layer) resetViewB(**layer);
        }
        // A misspelt name changes nothing on screen; the warning is logged once for each name, so
        // a call repeated every frame does not flood the log.
        if (!found)
            platform::Log::get().once(platform::LogLevel::Warn, "resetView:" + name,
                                      "resetView: no layer named " + name);
    }
}

}  // namespace game
