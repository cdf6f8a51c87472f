#pragma once

#include <cstdint>

#include "core/rows/row_descriptor.h"

namespace game {

// `newsOpen`: a mail the player has opened. A mark the client adds for a
// new row has id 0.
struct MailOpenRecord {
    std::int64_t id = 0, mid = 0, mailsid = 0, flag = 0;

    static const RowDescriptor<MailOpenRecord>& rowDescriptor();
};

}  // namespace game
