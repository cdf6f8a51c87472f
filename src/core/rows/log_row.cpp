/*
 * Maps diamond changes onto the columns of `logs`.
 */
#include "core/rows/log_row.h"

namespace game {

const RowDescriptor<DiamondLogRecord>& DiamondLogRecord::rowDescriptor() {
    using R = DiamondLogRecord;
    // The table name and the column texts are what the database knows, so renaming a field is
    // harmless while changing a text here breaks the mapping.
    static const RowDescriptor<R> d{"logs",
                                    {
                                        integerColumn("mid", &R::mid),
                                        integerColumn("qty", &R::qty),
                                        integerColumn("after", &R::after),
                                        integerColumn("case", &R::case_),
                                        integerColumn("created", &R::created),
                                    }};
    return d;
}

}  // namespace game
