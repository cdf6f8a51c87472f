// The application row's map of tables to servers, arriving as its text or as a JSON value:
// every table it names maps to the text the row gave it.
#include <cstdlib>

#include "core/server_rows.h"
#include "fuzz/fuzz_target.h"

namespace {

void check(const platform::Json& server) {
    platform::Json row = {{"id", "1"}, {"server", server}};
    const auto record = game::parseRow<game::AppMasterRecord>(row);
    if (!record || !record->server) return;
    const auto map = game::rowObject(server);
    if (!map) std::abort();
    for (const auto& [table, name] : *record->server) {
        const auto found = map->find(table);
        if (found == map->end() || !found->is_string() || found->get<std::string>() != name)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(fuzz::asText(data, size));
    check(platform::Json(text));
    const platform::Json value = platform::parseJsonValue(text);
    if (!value.is_discarded()) check(value);
    return 0;
}
