#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `books`: one per character the player ever owned.
struct BookRecord {
    std::int64_t id = 0, mid = 0, no = 0;

    static const RowDescriptor<BookRecord>& rowDescriptor();
};

// `BOOKS` from a list of rows: `no` as text -> 1.
std::map<std::string, int> booksFromRows(const platform::Json& rows);

}  // namespace game
