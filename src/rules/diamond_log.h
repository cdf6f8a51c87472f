#pragma once

// The diamond log: one `logs` row for every change of the player's diamonds,
// with a code naming where it came from.

#include <cstdint>

#include "core/paid_chain.h"
#include "core/rows/log_row.h"

namespace game {

class Game;

enum class DiamondLogCase : int {
    StorePurchase = 1,    // bought in an app store (also a pending purchase credited later)
    LoginBonus = 2,       // a login bonus day paid in diamonds
    UnitCapacity = 3,     // unit capacity +5
    GoldPurchase = 4,     // 10000 gold
    StaminaRefill = 5,    // healPowerMenu
    Revive = 6,           // the party revived after a defeat
    ArenaInterval = 7,    // the arena's interval ended at once
    ArenaGuarantee = 8,   // the arena's provisional win points guaranteed
    DiamondSummon = 9,    // a summon paid in diamonds
    ThreeStars = 10,      // a stage's best result first reaching three stars
    MailGift = 11,        // the diamond item of a mail's gift
    SerialGift = 12,      // the diamond item of a serial code's gift
    ScoreGift = 13,       // the diamond item of a score battle's gifts
    OpponentChange = 14,  // the score battle's opponent changed
    Review = 15,          // the reward for reviewing the app
};

// The row of a change: `after` is the balance in memory, which every writer
// has already changed.
DiamondLogRecord diamondLogRecord(const Game& game, DiamondLogCase logCase, std::int64_t qty);

// The row as a best-effort step of a paid chain, written once the chain is done.
ChainStep diamondLogStep(const DiamondLogRecord& row);

// Inserts the row of the change. Nothing waits for it and its failure is
// ignored: the game never reads the log.
void diamondLog(Game& game, DiamondLogCase logCase, std::int64_t qty);

}  // namespace game
