/*
 * Binds three columns of "ids" to the members of AccountRecord; the descriptor is built at the
 * first call, and later calls return the same object.
 */
#include "core/rows/account_row.h"

namespace game {

const RowDescriptor<AccountRecord>& AccountRecord::rowDescriptor() {
    using R = AccountRecord;
    static const RowDescriptor<R> d{"ids",
                                    {
                                        integerColumn("id", &R::id),
                                        textColumn("oudid", &R::oudid),
                                        textColumn("pass", &R::pass),
                                    }};
    return d;
}

}  // namespace game
