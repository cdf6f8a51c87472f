#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/rows/row_descriptor.h"

namespace game {

// `books`: one per character the player ever owned.
struct BookRecord {
    std::int64_t id = 0, mid = 0, no = 0;

    static const RowDescriptor<BookRecord>& rowDescriptor();
};

// `BOOKS` from a list of rows: `no` as text -> 1.
std::map<std::string, int> booksFromRows(const platform::Json& rows);

// The statements the game sends `books`.

// The player's book, as the login chain loads it.
std::string playerBooksStatement(std::int64_t aid);
// Inserts one book row per character number.
std::string booksInsertStatement(std::int64_t aid, const std::vector<std::int64_t>& numbers);

}  // namespace game
