#pragma once

#include <string>
#include <string_view>

#include "db.h"

namespace tableserver {

// Appends `text` as a JSON string.
void appendJsonString(std::string& out, std::string_view text);

// One row as a JSON object, column to text (or null), in column order.
void appendJsonRow(std::string& out, const Rows& rows, size_t index);

// All rows as a JSON array of such objects.
std::string jsonRows(const Rows& rows);

}  // namespace tableserver
