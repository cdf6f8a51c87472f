#pragma once

#include <cstdint>
#include <string>

#include "core/rows/row_descriptor.h"

namespace game {

// `mails`: one message of the mailbox.
struct MailRecord {
    std::int64_t id = 0, mid = 0, writer = 0;
    std::string title{}, data{}, gift{};
    std::int64_t open = 0, created = 0;

    static const RowDescriptor<MailRecord>& rowDescriptor();
};

// The 50 newest mails to the player followed by the 50 newest mails to every player made since
// the account.
std::string mailsStatement(std::int64_t aid, std::int64_t accountCreated);

}  // namespace game
