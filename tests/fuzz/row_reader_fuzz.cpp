// A reply body read as the login chain reads rows: every row parser on the
// value and on each element of a list, and the table builders on the list.
#include "core/server_rows.h"
#include "fuzz/fuzz_target.h"

namespace {

void readRow(const platform::Json& row) {
    (void)game::parseAccountRecord(row);
    if (auto app = game::parseAppMasterRecord(row)) {
        (void)app->storeColumn("ver", "iOS");
    }
    (void)game::parseMasterRecord(row);
    (void)game::parsePlayerRecord(row);
    (void)game::parseArenaRecord(row);
    if (auto party = game::parsePartyRecord(row)) {
        (void)game::partiesFromRecord(*party, 3);
    }
    (void)game::parseQuestRecord(row);
    (void)game::parseUnitRecord(row);
    (void)game::parseBookRecord(row);
    (void)game::parseAreaRecord(row);
    (void)game::parseMailRecord(row);
    (void)game::parseMailOpenRecord(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const auto json = platform::parseJson(fuzz::asText(data, size));
    if (!json) return 0;
    readRow(*json);
    if (json->is_array()) {
        for (const auto& row : *json) readRow(row);
    }
    (void)game::unitsFromRows(*json);
    (void)game::booksFromRows(*json);
    (void)game::questsFromRows(*json);
    (void)game::stageMastersFromRows(*json);
    return 0;
}
