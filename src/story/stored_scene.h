#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

// The form in which a scene is kept in the server's stage tables: the JSON text of its steps,
// every line break of a text written "￥ｎ".

namespace game {

std::string encodeStoredScene(const platform::Json& steps);

// The steps of a stored scene with its line breaks back; nothing when the text is no step list.
std::optional<platform::Json> decodeStoredScene(std::string_view stored);

// Every authored scene as (key, stored text), in catalogue order, for the developer export.
std::vector<std::pair<std::string, std::string>> storedScenes();

}  // namespace game
