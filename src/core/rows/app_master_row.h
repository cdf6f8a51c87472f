#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/rows/row_descriptor.h"

namespace game {

// `appMasters` row 1, written only by the server side.
struct AppMasterRecord {
    std::int64_t id = 0;
    // Table -> "main", "sub" or "subex"; nothing when the row has none.
    std::optional<std::map<std::string, std::string>> server{};
    std::string veriOS{}, verGoogle{};
    std::string urliOS{}, urlGoogle{};
    std::string openiOS{}, openGoogle{};
    std::string infourl{}, fileDLurl{}, tokenurl{};
    std::string raidId{};
    // Every column but `server` as the text that arrived, for the store
    // columns of builds without a field of their own.
    std::map<std::string, std::string> columns{};

    // The store column of a build: "ver", "url" or "open" followed by the
    // build's `deviceCase`; the empty text when the row has no such column.
    std::string storeColumn(std::string_view prefix, std::string_view deviceCase) const;

    static const RowDescriptor<AppMasterRecord>& rowDescriptor();
};

}  // namespace game
