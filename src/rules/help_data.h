#pragma once

// The help content: the index of five categories and the pages they list.

#include "platform/json.h"

namespace game {

// 0 (or "0"): a new index, a list of {name, list} with the contact entry, last, without `list`;
// a page id: a new {title, dis[, img]}; anything else, or a text that is not a number: {}.
// A text is read as a number first, so "204" gives page 204.
platform::Json getHelpData(const platform::Json& n);

}  // namespace game
