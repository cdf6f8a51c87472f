#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `battles`: the arena record.
struct ArenaRecord {
    std::string id{};
    std::int64_t class_ = 0;  // the column `class`; no screen reads it
    std::int64_t win = 0, winpt = 0, total = 0;
    std::string battleid{};
    std::int64_t affirmation = 0, interval = 0;

    static const RowDescriptor<ArenaRecord>& rowDescriptor();
};

}  // namespace game
