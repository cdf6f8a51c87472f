// A reply body read as the login chain reads rows: every row parser on the
// value and on each element of a list, and the table builders on the list.
#include "core/server_rows.h"
#include "fuzz/fuzz_target.h"

namespace {

void readRow(const platform::Json& row) {
    (void)game::parseRow<game::AccountRecord>(row);
    if (auto app = game::parseRow<game::AppMasterRecord>(row)) {
        (void)app->storeColumn("ver", "iOS");
    }
    (void)game::parseRow<game::MasterRecord>(row);
    (void)game::parseRow<game::PlayerRecord>(row);
    (void)game::parseRow<game::ArenaRecord>(row);
    if (auto party = game::parseRow<game::PartyRecord>(row)) {
        (void)game::partiesFromRecord(*party, 3);
    }
    (void)game::parseRow<game::QuestRecord>(row);
    (void)game::parseRow<game::UnitRecord>(row);
    (void)game::parseRow<game::BookRecord>(row);
    (void)game::parseRow<game::AreaRecord>(row);
    (void)game::parseRow<game::MailRecord>(row);
    (void)game::parseRow<game::MailOpenRecord>(row);
    (void)game::parseRow<game::DiamondLogRecord>(row);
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
