#include "core/rows/unit_row.h"

namespace game {

const RowDescriptor<UnitRecord>& UnitRecord::rowDescriptor() {
    using R = UnitRecord;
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
    for (auto& u : parseRows<UnitRecord>(rows)) units[std::to_string(u.index)] = u;
    return units;
}

}  // namespace game
