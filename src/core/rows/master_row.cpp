#include "core/rows/master_row.h"

namespace game {

const RowDescriptor<MasterRecord>& MasterRecord::rowDescriptor() {
    using R = MasterRecord;
    static const RowDescriptor<R> d{"masters",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("name", &R::name),
                                        integerColumn("lv", &R::lv, 1),
                                        integerColumn("partyno", &R::partyno, 1),
                                        integerColumn("leaderno", &R::leaderno, 13),
                                        integerColumn("leaderlv", &R::leaderlv, 0),
                                        integerColumn("class", &R::class_, 1),
                                        integerColumn("modified", &R::modified),
                                        integerColumn("created", &R::created),
                                    }};
    return d;
}

}  // namespace game
