#pragma once
// The chain steps the unit commits share: the gold paid, one unit row updated in place, and
// the leader columns after the leader changed form or level.

#include <cstdint>
#include <optional>
#include <string>

#include "core/paid_chain.h"

namespace game {

class Game;
struct PlayState;

// The update of the player's unit `index` as a step that finds the row holding `before` and leaves
// it holding `after`.
ChainStep unitUpdateStep(std::int64_t aid, std::int64_t index, const FieldList& before,
                         const FieldList& after);

// Takes `sum` gold in memory and gives the save of the new gold.
ChainStep goldPaidStep(PlayState& state, std::int64_t sum);

// When unit `index` leads the party in use: MASTERS gets the leader's new `no` and `lv` and
// the save of those columns, which nothing waits for, goes through the runner as a chain of
// its own (a failure is logged and finished at the next start). Nothing otherwise.
void saveLeaderOf(Game& game, std::int64_t index, std::int64_t no, std::int64_t lv);
// The save saveLeaderOf sends, or nothing when the unit does not lead the party in use.
std::optional<PaidChain> leaderChain(PlayState& state, std::int64_t index, std::int64_t no,
                                     std::int64_t lv);

}  // namespace game
