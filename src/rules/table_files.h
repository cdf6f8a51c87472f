#pragma once

#include <span>

#include "rules/built_in_scene_files.h"

namespace game {

// The files of rules/tables/: the catalogues built into the client as tab-separated text, named
// by their file names; the build compiles them in.
std::span<const EmbeddedText> ruleTableFiles();

}  // namespace game
