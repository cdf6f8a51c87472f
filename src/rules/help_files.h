#pragma once

#include <span>

#include "rules/built_in_scene_files.h"

namespace game {

// The files of rules/help/: the help index and pages; the build compiles them in.
std::span<const EmbeddedText> helpFiles();

}  // namespace game
