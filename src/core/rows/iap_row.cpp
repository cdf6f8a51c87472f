/*
 * Builds the read of the shop's offers by fixed ids.
 */
#include "core/rows/iap_row.h"

namespace game {

std::string iapOffersStatement() {
    return "SELECT * FROM `iap` WHERE `id` IN (1,2,3,4,5,6,7) LIMIT 7";
}

}  // namespace game
