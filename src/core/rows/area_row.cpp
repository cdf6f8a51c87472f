/*
 * Turns area rows into a two-level map that the quest code can look up by kind and then by area
 * id. stageMastersFromRows parses the list through the descriptor, whose last argument,
 * spreadData, unpacks the JSON in `data` into the record's own fields. The text id then becomes a
 * number, and areaQuestKind picks the outer key from it. A bad `data` costs an area its spread
 * fields, while a bad id costs it its place in the map.
 */
#include "core/rows/area_row.h"

#include <cmath>

#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

// The keys of `data` the record carries.
void spreadData(AreaRecord& r, const Json& row) {
    // A missing column and a text that is no JSON object end the same way: a warning keyed by area
    // id, and fields left at their defaults.
    const auto dataColumn = row.find("data");
    const auto data = dataColumn == row.end() ? std::nullopt : rowObject(*dataColumn);
    if (!data) {
        platform::Log::get().once(platform::LogLevel::Warn, "area-data:" + r.id,
                                  "the data of area " + r.id + " is not a JSON object");
        return;
    }
    auto text = [&data](const char* key) {
        const auto it = data->find(key);
        return it == data->end() ? std::string() : rowText(*it);
    };
    // An absent key and a JSON null both give nothing, so a zoom that was not set stays distinct
    // from a zoom of 0.
    auto optionalNumber = [&data](const char* key) -> std::optional<double> {
        const auto it = data->find(key);
        if (it == data->end() || it->is_null()) return std::nullopt;
        return rowNumber(*it);
    };
    if (const auto it = data->find("stage"); it != data->end() && it->is_array()) r.stage = *it;
    r.view = text("view");
    r.img = text("img");
    r.block = text("block");
    r.zoomX = optionalNumber("zoomX");
    r.zoomY = optionalNumber("zoomY");
    // The bound lies just under the int64 limit of about 9.22e18, so the cast is defined; NaN
    // fails the comparison and leaves raidId empty.
    if (const auto raid = optionalNumber("raidId"); raid && std::abs(*raid) <= 9.0e18) {
        r.raidId = static_cast<std::int64_t>(std::trunc(*raid));
    }
}

}  // namespace

const RowDescriptor<AreaRecord>& AreaRecord::rowDescriptor() {
    using R = AreaRecord;
    static const RowDescriptor<R> d{"stageMasters",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("data", &R::data),
                                        textColumn("condition", &R::condition),
                                        integerColumn("advflag", &R::advflag),
                                    },
                                    spreadData};
    return d;
}

StageMasters stageMastersFromRows(const Json& rows) {
    StageMasters masters;
    for (auto& area : parseRows<AreaRecord>(rows)) {
        const auto id = platform::textToNumber(area.id);
        // Written as a negated <= so that NaN is refused too, which a plain > would let through to
        // the cast.
        if (!id || !(std::abs(*id) <= 9.0e18)) {
            platform::Log::get().once(platform::LogLevel::Warn, "area-id:" + area.id,
                                      "an area row has no numeric id: " + area.id);
            continue;
        }
        const auto areaId = static_cast<std::int64_t>(std::trunc(*id));
        // Area 1999 lands in masters[2][1999] and area 2000 in masters[3][2000]. Of two rows with
        // one id, the later replaces the earlier.
        masters[areaQuestKind(areaId)][areaId] = std::move(area);
    }
    return masters;
}

int areaQuestKind(std::int64_t areaId) {
    if (areaId < 1000) return 1;
    if (areaId < 2000) return 2;
    return 3;
}

std::string stageMastersStatement(const std::string& table) {
    return "SELECT `id`,`data`,`condition`,`advflag` FROM `" + table + "` LIMIT 0,999";
}

}  // namespace game
