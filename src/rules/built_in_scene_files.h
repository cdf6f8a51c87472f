#pragma once

#include <span>
#include <string_view>

namespace game {

struct EmbeddedText {
    std::string_view name;  // the file name without its extension
    std::string_view text;
};

// The files of rules/scenes/, one per built-in story scene, named by the scene's key; the build
// compiles them in.
std::span<const EmbeddedText> builtInSceneFiles();

}  // namespace game
