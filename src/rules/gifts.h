#pragma once

// Applying a gift list (a mail's present, a serial code, a score battle's
// reward): currencies and units paid through the paid-chain runner, with
// the summary the caller shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paid_chain.h"
#include "rules/diamond_log.h"

namespace game {

class View;

// What a gift entry gives; the enumerators are the lists' names, `other`
// stands for any other name (an entry that gives nothing).
enum class GiftType { diamond, pt, gold, unit, other };

// The type a list's entry names, and the name of a type.
GiftType giftTypeOf(std::string_view name);
std::string_view to_string(GiftType type);

// One entry of a gift list. `qty` counts for diamond, pt and gold, `no`
// (the character) for unit.
struct GiftItem {
    GiftType type = GiftType::other;
    std::int64_t qty = 0;
    std::int64_t no = 0;
};

// The entries of the list's JSON text; nothing when it is not a JSON list
// (an empty text is the empty list). Quantities and numbers come as numbers
// or texts; one that is neither reads as 0.
std::optional<std::vector<GiftItem>> parseGiftList(const std::string& giftJson);

using GiftDone = std::function<void(const std::string& summary)>;

// Applies the list under the loading overlay, in list order: gold, diamonds
// and friend points clamped as the adders clamp them, units at level 1 with
// the next serials; entries of other types, quantities of 0 or below and
// units without a character are skipped and add no line. The summary has
// one line per applied entry, each starting with "\n". Everything is one
// paid chain: `claim` (the caller's mark that the gift is taken) first, then
// the units, then one save of the player's row; each diamond entry's log row
// and new book rows follow once it is confirmed. Then `callback` gets the
// summary; the overlay is left to the caller. A failure ends in the network
// alert. A list with nothing to apply and no claim calls back at once.
// `claimRefused`, when given, runs in place of the network alert when the claim is answered
// but refused; the play state then already holds the gifts, so the caller must have it loaded
// again.
void addGiftFunc(View& view, const std::string& giftJson, DiamondLogCase logCase, GiftDone callback,
                 std::vector<ChainStep> claim = {}, std::function<void()> claimRefused = {});

}  // namespace game
