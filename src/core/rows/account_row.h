#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `ids`: one per account.
struct AccountRecord {
    std::int64_t id = 0;
    std::string oudid{};
    std::string pass{};

    static const RowDescriptor<AccountRecord>& rowDescriptor();
};

}  // namespace game
