// A gift list as a mail, a serial code or a score battle's reward carries it: every object of
// the list is one entry, whatever its fields hold.
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "rules/gifts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(fuzz::asText(data, size));
    const auto items = game::parseGiftList(text);
    if (!items) return 0;
    const platform::Json list = platform::parseJsonValue(text);
    std::size_t objects = 0;
    if (list.is_array()) {
        for (const auto& entry : list) objects += entry.is_object() ? 1 : 0;
    }
    if (items->size() != objects) std::abort();
    return 0;
}
