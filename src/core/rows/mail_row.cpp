#include "core/rows/mail_row.h"

namespace game {

const RowDescriptor<MailRecord>& MailRecord::rowDescriptor() {
    using R = MailRecord;
    static const RowDescriptor<R> d{"mails",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("mid", &R::mid),
                                        integerColumn("writer", &R::writer),
                                        textColumn("title", &R::title),
                                        textColumn("data", &R::data),
                                        textColumn("gift", &R::gift),
                                        integerColumn("open", &R::open),
                                        integerColumn("created", &R::created),
                                    }};
    return d;
}

}  // namespace game
