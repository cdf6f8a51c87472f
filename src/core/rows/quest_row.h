#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/rows/row_descriptor.h"

namespace game {

// `quests`: kept as the texts that arrived.
struct QuestRecord {
    std::string id{}, mid{}, area{}, data{};

    static const RowDescriptor<QuestRecord>& rowDescriptor();
};

// `QUESTS` from a list of rows, by `area`.
std::map<std::string, QuestRecord> questsFromRows(const platform::Json& rows);

// The statements the game sends `quests`.

// The player's quest progress, as the login chain loads it.
std::string playerQuestsStatement(std::int64_t aid);
// Writes each row's star list (`data`), making the rows that are missing; nothing else of a
// standing row changes.
std::string questsUpsertStatement(const std::vector<QuestRecord>& rows);

}  // namespace game
