// A scene as the server's stage tables keep it: what decodes is written back to the same steps.
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "story/stored_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const auto steps = game::decodeStoredScene(fuzz::asText(data, size));
    if (!steps) return 0;
    const auto again = game::decodeStoredScene(game::encodeStoredScene(*steps));
    if (!again || *again != *steps) std::abort();
    return 0;
}
