#pragma once

#include <string>

// `iap`: the diamond offers of the shop. The shop reads the rows itself (rules/store_purchase.h);
// this file holds the statement the game sends the table.

namespace game {

// The offers: rows 1 to 7.
std::string iapOffersStatement();

}  // namespace game
