// A stage's boss list as the server's stage tables keep it: a JSON list reads as itself, any
// other text as an empty list.
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "screens/battle/battle_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text = fuzz::asText(data, size);
    const platform::Json list = game::readBossList(text);
    if (!list.is_array()) std::abort();
    const platform::Json parsed = platform::parseJsonValue(text);
    const bool isList = !parsed.is_discarded() && parsed.is_array();
    if (isList ? list != parsed : !list.empty()) std::abort();
    return 0;
}
