/*
 * Loads unit rows into a map by serial and builds the statements that read, insert, change and
 * delete them. The statements address a unit by its owner and serial (`mid` and `index`), never by
 * the row's `id`. The arena read picks out only the units that a party's slots name.
 */
#include "core/rows/unit_row.h"

#include <charconv>

#include "core/rows/party_row.h"

namespace game {

const RowDescriptor<UnitRecord>& UnitRecord::rowDescriptor() {
    using R = UnitRecord;
    // `lv` falls back to 1, the same as the record's own default; the other columns fall back to
    // 0.
    static const RowDescriptor<R> d{"units",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("mid", &R::mid),
                                        integerColumn("index", &R::index),
                                        integerColumn("no", &R::no),
                                        integerColumn("lv", &R::lv, 1),
                                        integerColumn("exp", &R::exp),
                                        integerColumn("limit", &R::limit),
                                    }};
    return d;
}

std::map<std::string, UnitRecord> unitsFromRows(const platform::Json& rows) {
    std::map<std::string, UnitRecord> units;
    // The keys sort as texts, so "10" comes before "2". Of two rows with one index, the later
    // stays.
    for (auto& u : parseRows<UnitRecord>(rows)) units[std::to_string(u.index)] = u;
    return units;
}

namespace {

std::string n(std::int64_t v) {
    return std::to_string(v);
}

}  // namespace

std::string playerUnitsStatement(std::int64_t aid) {
    return "SELECT * FROM `units` WHERE `mid`=" + n(aid) + " LIMIT 0,999";
}

// The owner written is `aid`; the `mid` and `id` held in each record are ignored. The list must
// hold at least one unit.
std::string unitsInsertStatement(std::int64_t aid, const std::vector<UnitRecord>& units) {
    std::string sql = "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES ";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const UnitRecord& u = units[i];
        if (i > 0) sql += ",";
        sql += "(NULL," + n(aid) + "," + n(u.index) + "," + n(u.no) + "," + n(u.lv) + "," +
               n(u.exp) + "," + n(u.limit) + ")";
    }
    return sql;
}

// Each term repeats the owner, so no branch of the OR can reach another player's unit. With no
// indexes the WHERE would have no condition, so callers must pass at least one.
std::string unitsDeleteStatement(std::int64_t aid, const std::vector<std::int64_t>& indexes) {
    std::string sql = "DELETE FROM `units` WHERE ";
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i > 0) sql += " OR ";
        sql += "(`mid`=" + n(aid) + " AND `index`=" + n(indexes[i]) + ")";
    }
    return sql;
}

// Needs at least one column in `after`. Entries whose texts are 5 and 2 for `exp` and `lv` give
// SET `exp`=5,`lv`=2.
std::string unitUpdateStatement(std::int64_t aid, std::int64_t index, const FieldList& after) {
    std::string sql = "UPDATE `units` SET ";
    bool first = true;
    for (const auto& [column, value] : after) {
        if (!first) sql += ",";
        first = false;
        sql += "`" + column + "`=" + value.text();
    }
    return sql + " WHERE `mid`=" + n(aid) + " AND `index`=" + n(index) + " LIMIT 1";
}

namespace arena {

// Slots count from 1. Slots holding "12", "" and "7", the rest empty, give IN (12,7). The rows may
// come back in any order, so a caller must match them to slots by `index`.
std::optional<std::string> unitsStatement(std::int64_t mid, const PartySlots& slots) {
    std::string in;
    for (int s = 1; s <= PartySlots::kSlotCount; ++s) {
        const std::string& text = slots.slot(s);
        std::int64_t index = 0;
        // The whole text must be one positive number: "12x" stops before the end, "0" and "-3"
        // fail the sign test, and a number too large sets ec. Such slots are skipped like empty
        // ones.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || index <= 0)
            continue;
        in += (in.empty() ? "" : ",") + n(index);
    }
    if (in.empty()) return std::nullopt;
    return "SELECT * FROM `units` WHERE `mid`=" + n(mid) + " AND `index` IN (" + in + ") LIMIT " +
           n(PartySlots::kSlotCount);
}

}  // namespace arena

}  // namespace game
