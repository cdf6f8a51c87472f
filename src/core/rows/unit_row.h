#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `units`: every column a number.
struct UnitRecord {
    std::int64_t id = 0, mid = 0, index = 0, no = 0, lv = 1, exp = 0, limit = 0;

    static const RowDescriptor<UnitRecord>& rowDescriptor();
};

// `UNITS` from a list of rows, by `index` as text.
std::map<std::string, UnitRecord> unitsFromRows(const platform::Json& rows);

}  // namespace game
