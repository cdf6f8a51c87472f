/*
 * Describes a mailbox row and builds the query that loads a player's own mails together with those
 * addressed to everyone.
 */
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

// The brackets give each half its own order and limit, so a flood of general mails cannot push out
// personal ones; at most 100 rows come back. General mails carry `mid` -1, and the test on
// `created` keeps a new account from receiving those sent before it existed.
std::string mailsStatement(std::int64_t aid, std::int64_t accountCreated) {
    return "(SELECT * FROM `mails` WHERE `mid`=" + std::to_string(aid) +
           " ORDER BY `id` DESC LIMIT 50) UNION ALL (SELECT * FROM `mails` WHERE `mid`=-1 AND "
           "`open`=0 AND `created`>=" +
           std::to_string(accountCreated) + " ORDER BY `id` DESC LIMIT 50)";
}

}  // namespace game
