#pragma once

#include <cstdint>
#include <string>

// `codeUses`: the serial codes a player has used. The code screen reads the row through the
// table endpoint; this file holds the statement the game sends the table.

namespace game {

// A player's first code: the use row, made with its id alone.
std::string codeUseInsertStatement(std::int64_t aid);

}  // namespace game
