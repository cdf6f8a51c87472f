#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/field_value.h"
#include "core/rows/row_descriptor.h"

namespace game {

// `units`: every column a number.
struct UnitRecord {
    std::int64_t id = 0, mid = 0, index = 0, no = 0, lv = 1, exp = 0, limit = 0;

    static const RowDescriptor<UnitRecord>& rowDescriptor();
};

// `UNITS` from a list of rows, by `index` as text.
std::map<std::string, UnitRecord> unitsFromRows(const platform::Json& rows);

struct PartySlots;

// The statements the game sends `units`.

// The player's units, as the login chain loads them.
std::string playerUnitsStatement(std::int64_t aid);
// Inserts the units (every column but the row id, which the server assigns), one row per unit
// in order.
std::string unitsInsertStatement(std::int64_t aid, const std::vector<UnitRecord>& units);
// Deletes this player's units of these serials, one OR term per serial.
std::string unitsDeleteStatement(std::int64_t aid, const std::vector<std::int64_t>& indexes);
// UPDATE of the player's unit `index`, at most one row, setting `after`.
std::string unitUpdateStatement(std::int64_t aid, std::int64_t index, const FieldList& after);

namespace arena {
// The units of the party's filled slots; nothing when every slot is empty.
std::optional<std::string> unitsStatement(std::int64_t mid, const PartySlots& slots);
}  // namespace arena

}  // namespace game
