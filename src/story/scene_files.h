#pragma once

#include <span>
#include <string_view>

#include "rules/built_in_scene_files.h"

namespace game {

// The authored scene files of story/scenes/, one per quest area, named "area_" + id; the build
// compiles them in.
std::span<const EmbeddedText> storySceneFiles();

}  // namespace game
