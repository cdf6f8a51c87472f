#pragma once

// Adding units to the player's collection with the next serials, marking new
// characters in the book, and removing units; `units` and `books` on the
// server follow.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/paid_chain.h"
#include "core/rows/book_row.h"
#include "core/rows/unit_row.h"

namespace game {

class Game;
class View;
struct PlayState;

// The chain steps that write units (their statements beside the row), for chains that pay for
// units.
ChainStep unitsInsertStep(std::int64_t aid, const std::vector<UnitRecord>& units);
ChainStep unitsDeleteStep(std::int64_t aid, const std::vector<std::int64_t>& indexes);

// In memory only: each entry whose `no` is above 0 gets the next serial
// (written into the entry) and goes into UNITS and, for a new character,
// BOOKS. Gives the units added and the characters new to the book; the
// caller writes them (unitsInsertStep, then `unitindex`, then addBooks).
struct TakenUnits {
    std::vector<UnitRecord> units;
    std::vector<std::int64_t> newBooks;
};
TakenUnits takeUnits(PlayState& state, std::vector<UnitRecord>& list);

// Each entry whose `no` is above 0 gets the next serial (`index`, written
// into the caller's entry), goes into UNITS and, for a new character, into
// BOOKS; entries with `no` 0 or below are skipped and get none. Under the
// loading overlay the units are inserted, then the new `unitindex` saved,
// through the paid-chain runner; then the overlay goes, the book rows are
// sent (not waited for) and `callback` runs. A failure ends in the network
// alert. An empty list does nothing and never calls back; a list with no
// entry to add saves nothing and calls back at once.
void addUnit(View& view, std::vector<UnitRecord>& list, std::function<void()> callback);

// Takes the units out of UNITS at once, then deletes their rows under the
// overlay and calls back once that is confirmed. An empty list does nothing.
void removeUnit(View& view, const std::vector<std::int64_t>& indexes,
                std::function<void()> callback);

// One `books` row per number; nothing waits for it, a failure ends in the
// network alert of the current view.
void addBooks(Game& game, const std::vector<std::int64_t>& numbers);

}  // namespace game
