#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `masters`: the public profile.
struct MasterRecord {
    std::string id{};
    std::string name{};
    std::int64_t lv = 1;
    std::int64_t partyno = 1;
    std::int64_t leaderno = 13;
    std::int64_t leaderlv = 0;
    std::int64_t class_ = 1;  // the column `class`
    std::int64_t modified = 0;
    std::int64_t created = 0;

    static const RowDescriptor<MasterRecord>& rowDescriptor();
};

}  // namespace game
