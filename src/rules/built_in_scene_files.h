#pragma once

#include <span>

#include "core/embedded_text.h"

namespace game {

// The files of rules/scenes/, one per built-in story scene, named by the scene's key; the build
// compiles them in.
std::span<const EmbeddedText> builtInSceneFiles();

}  // namespace game
