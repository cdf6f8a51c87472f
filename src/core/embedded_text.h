#pragma once

#include <string_view>

namespace game {

// A text file the build compiles in (see embed_texts in src/CMakeLists.txt).
struct EmbeddedText {
    std::string_view name;  // the file name without its extension
    std::string_view text;
};

}  // namespace game
