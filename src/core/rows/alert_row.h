#pragma once

#include <cstdint>

#include "core/rows/row_descriptor.h"

namespace game {

// `alerts`: what other players' battles left for the player (`id`): friend
// points earned as a helper, and arena points for stopping the win streak
// of player `battleid`.
struct AlertRecord {
    std::int64_t id = 0, helppoint = 0, battle = 0, battleid = 0;

    static const RowDescriptor<AlertRecord>& rowDescriptor();
};

}  // namespace game
