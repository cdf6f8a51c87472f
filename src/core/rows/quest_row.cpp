#include "core/rows/quest_row.h"

namespace game {

const RowDescriptor<QuestRecord>& QuestRecord::rowDescriptor() {
    using R = QuestRecord;
    static const RowDescriptor<R> d{"quests",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("mid", &R::mid),
                                        textColumn("area", &R::area),
                                        textColumn("data", &R::data),
                                    }};
    return d;
}

std::map<std::string, QuestRecord> questsFromRows(const platform::Json& rows) {
    std::map<std::string, QuestRecord> quests;
    for (auto& q : parseRows<QuestRecord>(rows)) {
        std::string area = q.area;
        quests[area] = std::move(q);
    }
    return quests;
}

}  // namespace game
