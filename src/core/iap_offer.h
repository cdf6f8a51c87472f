#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace game {

// One diamond offer of table `iap`, as the shop holds it.
struct IapOfferRecord {
    int id = 0;               // the offer's place in the shop and its product's index
    std::string pid;          // the store product identifier
    double event = 1;         // bonus multiplier, at least 1
    std::int64_t addQty = 0;  // the diamonds credited: the row's value times `event`
};

using IapOffers = std::map<int, IapOfferRecord>;

}  // namespace game
