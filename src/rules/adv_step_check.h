#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

// Checks authored story scenes (lists of story steps) before they ship.

namespace game {

using ArtPaths = std::set<std::string, std::less<>>;

// Every file the art manifest makes ("image/navi/1.png", ...), from the manifest's text.
ArtPaths artManifestPaths(std::string_view manifest);

// What is wrong with a scene, one line per fault naming its step (from 1); empty when it is
// well formed: a field the story player does not know, a value of the wrong form, a tail that
// names a slot holding no picture at that step, a picture whose file the art manifest does not
// make ("image/" + file + ".png").
std::vector<std::string> checkAdvSteps(const platform::Json& steps, const ArtPaths& art);

}  // namespace game
