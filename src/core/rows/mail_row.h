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

}  // namespace game
