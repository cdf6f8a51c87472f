/*
 * Builds the insert that creates a player's code use row.
 */
#include "core/rows/code_use_row.h"

namespace game {

std::string codeUseInsertStatement(std::int64_t aid) {
    return "INSERT INTO `codeUses` (`id`) VALUES (" + std::to_string(aid) + ")";
}

}  // namespace game
