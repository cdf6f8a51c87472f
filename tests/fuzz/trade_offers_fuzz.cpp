// The arena's prize list of its row's `trade` text: whatever the text, every offer shown has a
// price that is no gain, gold above 0 or a known character, in ascending place.
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "screens/quest/arena_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const auto offers = game::arena::readTradeOffers(fuzz::asText(data, size));
    for (std::size_t k = 0; k < offers.size(); ++k) {
        const game::TradeOffer& o = offers[k];
        if (o.pt < 0) std::abort();
        if (k > 0 && offers[k - 1].i > o.i) std::abort();
        const bool unit = o.type == game::TradeType::units && o.no && !o.qty;
        const bool gold = o.type == game::TradeType::gold && o.qty && *o.qty >= 1 && !o.no;
        if (!unit && !gold) std::abort();
    }
    return 0;
}
