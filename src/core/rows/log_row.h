#pragma once

#include <cstdint>

#include "core/rows/row_descriptor.h"

namespace game {

// `logs`: one row per change of diamonds, written as a new row and never read.
struct DiamondLogRecord {
    std::int64_t mid = 0;
    std::int64_t qty = 0;    // signed: positive for a credit
    std::int64_t after = 0;  // the balance after the change
    std::int64_t case_ = 0;  // the column `case`
    std::int64_t created = 0;

    static const RowDescriptor<DiamondLogRecord>& rowDescriptor();
};

}  // namespace game
