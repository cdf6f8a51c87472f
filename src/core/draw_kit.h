#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_load.h"
#include "platform/platform.h"

namespace game {

// Display properties by name ("x", "y", "xScale", "yScale", "alpha",
// "rotation", ...), as screens hand them over.
using DisplayProps = std::map<std::string, double>;
// Sets each property on the object (unknown names are skipped).
void applyProps(platform::DisplayObject& obj, const DisplayProps& props);

// How drawText sets off its text: a drop shadow to the lower right (the
// default), a dark outline ("full"), a white outline ("fullw") or nothing.
enum class TextStyle { Shadow, Full, FullWhite, Plain };

// The eight outline directions, in units of the outline distance: up, then clockwise.
inline constexpr platform::Point kOutlineOffsets[8] = {{0, -1.5}, {1, -1}, {1.5, 0},  {1, 1},
                                                       {0, 1.5},  {-1, 1}, {-1.5, 0}, {-1, -1}};

// The alpha (0-255) of the shadow or outline copies for a text colour and
// style; 0 means no copies.
double textShadowAlpha(const platform::Color& rgba, TextStyle style);

// A new text group (no parent yet): the shadow or outline copies (none, one
// or eight), then the text on top, all centred on the group's origin. A
// width or height above 0 gives a box the text wraps in; both 0 give one
// unboxed line (still broken at "\n"). The colour defaults to opaque white.
std::shared_ptr<platform::Group> drawText(const DrawEnv& env, std::string_view text, double width,
                                          double height, double size,
                                          std::optional<platform::Color> rgba = std::nullopt,
                                          TextStyle style = TextStyle::Shadow);
// A number is shown in decimal.
std::shared_ptr<platform::Group> drawText(const DrawEnv& env, double number, double width,
                                          double height, double size,
                                          std::optional<platform::Color> rgba = std::nullopt,
                                          TextStyle style = TextStyle::Shadow);

enum class NumAlign { Center, Right };

struct NumStyle {
    // Names the digit set: "image/font/" + prefix + character + ".png".
    std::optional<std::string> prefix;
    double spacing = 16;  // between character centres
    double scale = 0.8;
    std::optional<platform::Color> rgba;  // tint
};

// One image per character of the value, inserted into the group from the
// last character to the first. "right" puts the first character at x and
// runs right; "center" centres the row on x. A negative number is drawn
// from its absolute value with the "-" set when no prefix is given.
void drawNumOld(const DrawEnv& env, platform::Group& group, double value, double x, double y,
                NumAlign align, const NumStyle& style = {});
void drawNumOld(const DrawEnv& env, platform::Group& group, std::string_view text, double x,
                double y, NumAlign align, const NumStyle& style = {});

// Makes the object take every touch and tap, so that nothing below it gets
// them (veils, blockers, the letterbox bars).
void swallowTouches(platform::DisplayObject& obj);

// Removes a live object and gives nothing back; an empty or removed handle
// comes back unchanged. Callers write the result back: `obj = del(obj);`.
template <class T>
std::shared_ptr<T> del(std::shared_ptr<T> obj) {
    if (!obj || !obj->exists()) return obj;
    obj->removeSelf();
    return nullptr;
}

class View;

// Empties one group, last child first; the group stays.
void resetViewB(platform::Group& group);
// Empties a group last child first, emptying each child group the same way
// before removing it; the group itself stays. Screens use it in final().
void allDelete(platform::Group& group);
// Empties each of the groups, last child first.
void resetView(std::initializer_list<platform::Group*> layers);
void resetView(const std::vector<std::shared_ptr<platform::Group>>& layers);
// Empties the scene manager's layers named ("front_ui", "status_view", ...);
// a name that is no layer is logged and skipped. A view's own groups go
// through the overloads above.
void resetView(View& view, const std::vector<std::string>& layerNames);

}  // namespace game
