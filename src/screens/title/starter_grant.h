#pragma once

// What the opening gives a new player: three units, the default party and
// the pick as the leader of the public profile, each written through the
// paid-chain runner so that a broken grant is finished at the next start.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/paid_chain.h"
#include "core/rows/unit_row.h"

namespace game {

struct PlayState;

inline constexpr std::int64_t kStarterLevel = 5;
inline constexpr std::int64_t kCompanionLevel = 10;

// The units given with a pick, in order, with no serial yet: the pick at
// level 5, then 15 and 17 at level 10; the pick 4 or 10 gets 13 for 17.
std::vector<UnitRecord> starterUnits(std::int64_t pick);

struct StarterGrant {
    PaidChain chain;
    std::vector<std::int64_t> newBooks;  // for addBooks once the chain is done
};

// In memory the starters take the next serials (UNITS, BOOKS, unitindex).
// The chain inserts those whose serial has no row yet (a grant broken after
// its insert leaves rows the serial save never counted), saves the next
// serial and, when the player has no parties row, makes it with the
// default party.
StarterGrant starterGrant(PlayState& state, std::int64_t pick, bool partyMissing);

// Sets the profile's leader in MASTERS; the save of the two columns as a
// chain, or nothing when the profile holds them already.
std::optional<PaidChain> leaderChain(PlayState& state, std::int64_t no, std::int64_t lv);

}  // namespace game
