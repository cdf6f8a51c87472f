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

// One page with the text, its buttons and the guide picture `navi` (none when empty).
void say(View& view, std::string text, std::vector<MessageImage> buttons = {},
         std::string navi = "");

}  // namespace game
