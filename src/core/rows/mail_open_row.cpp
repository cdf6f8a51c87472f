/*
 * Maps the opened marks of the mailbox onto the columns of `newsOpen`, with one shared descriptor
 * for the whole run.
 */
#include "core/rows/mail_open_row.h"

namespace game {

// A column added to the record also needs its entry here, or the descriptor does not know it.
const RowDescriptor<MailOpenRecord>& MailOpenRecord::rowDescriptor() {
    using R = MailOpenRecord;
    static const RowDescriptor<R> d{"newsOpen",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("mid", &R::mid),
                                        integerColumn("mailsid", &R::mailsid),
                                        integerColumn("flag", &R::flag),
                                    }};
    return d;
}

}  // namespace game
