#pragma once

// Small pieces the quest and result screens share.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/image_load.h"
#include "platform/display.h"
#include "platform/json.h"

namespace game::quest {

// A value that counts as set: anything but nothing and false.
bool truthy(const platform::Json& v);

// A number of an object's key given as a number or as digit text; the fallback otherwise.
std::int64_t numberIn(const platform::Json& obj, const char* key, std::int64_t fallback = 0);

// Scales the object down, keeping its shape, when it is wider than `width`.
void shrinkTo(platform::DisplayObject& obj, double width);

}  // namespace game::quest
