/*
 * Binds the four columns of "alerts", all read as integers, to the members of AlertRecord, through
 * one descriptor that is built at the first call and shared from then on.
 */
#include "core/rows/alert_row.h"

namespace game {

const RowDescriptor<AlertRecord>& AlertRecord::rowDescriptor() {
    using R = AlertRecord;
    static const RowDescriptor<R> d{"alerts",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("helppoint", &R::helppoint),
                                        integerColumn("battle", &R::battle),
                                        integerColumn("battleid", &R::battleid),
                                    }};
    return d;
}

}  // namespace game
