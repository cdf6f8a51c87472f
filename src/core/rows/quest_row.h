#pragma once

#include <map>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `quests`: kept as the texts that arrived.
struct QuestRecord {
    std::string id{}, mid{}, area{}, data{};

    static const RowDescriptor<QuestRecord>& rowDescriptor();
};

// `QUESTS` from a list of rows, by `area`.
std::map<std::string, QuestRecord> questsFromRows(const platform::Json& rows);

}  // namespace game
