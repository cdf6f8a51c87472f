#pragma once

// Small drawing and message helpers the shop screens share.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/message_window.h"
#include "platform/platform.h"

namespace game {

class View;

// A server row's column as text (numbers and JSON as written).
std::string textOf(const platform::Json& row, const char* key);
// The column read as a whole number; 0 when it is none.
int numberOf(const platform::Json& row, const char* key);

// The image at scale 0.5 at (x, y).
std::shared_ptr<platform::Image> place(const DrawEnv& env, platform::Group& group,
                                       const std::string& path, double x, double y);

// One page with the text, its buttons and the guide picture `navi` (none when empty).
void say(View& view, std::string text, std::vector<MessageImage> buttons = {},
         std::string navi = "");

}  // namespace game
