#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `stageMasters`: one quest area, with its `data` spread onto the record.
struct AreaRecord {
    std::string id{};         // as it arrived
    std::string data{};       // as it arrived
    std::string condition{};  // JSON text of the area's condition; "" for none
    std::int64_t advflag = 0;
    platform::Json stage = platform::Json::array();  // the area's stage entries
    std::string view{};
    std::string img{};
    std::string block{};
    std::optional<double> zoomX{}, zoomY{};
    std::optional<std::int64_t> raidId{};
    // The story, fetched by the quest screen when first needed (not a loaded column).
    std::optional<std::string> adv{};

    static const RowDescriptor<AreaRecord>& rowDescriptor();
};

// Quest kind -> area id -> area.
using StageMasters = std::map<int, std::map<std::int64_t, AreaRecord>>;

// `STAGE_MASTERS` from a list of rows; a row without a numeric id is left
// out.
StageMasters stageMastersFromRows(const platform::Json& rows);

// The quest kind of an area id: 1 main (below 1000), 2 event (1000-1999),
// 3 sub (from 2000).
int areaQuestKind(std::int64_t areaId);

// Every area of the table (`stageMasters`, or the sandbox's own table), as the login chain
// loads them.
std::string stageMastersStatement(const std::string& table);

}  // namespace game
