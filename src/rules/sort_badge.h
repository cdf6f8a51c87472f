#pragma once

// The value badge a unit list draws on each token for the orders by hit points, attack and
// speed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/image_load.h"
#include "core/server_rows.h"
#include "platform/platform.h"

namespace game {

// A new group (no parent yet) holding the badge of unit `index` of `units` for the key, drawn
// centred on its origin in the badge style; nothing for a key without a badge or a unit that
// is not there.
std::shared_ptr<platform::Group> drawSortAddView(const DrawEnv& env,
                                                 const std::map<std::string, UnitRecord>& units,
                                                 std::string_view key, std::int64_t index);

}  // namespace game
