#pragma once
// The party editor's working copy and what its taps do to it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/rows/party_row.h"

namespace game {

// The pending selection: a slot (1-5) of the copy, or a unit of the grid.
struct PartyPick {
    enum class Type { Party, Stock };
    Type type = Type::Party;
    int index = 0;           // slot, or grid position
    std::string unit = "0";  // Stock: the unit index as text
    bool operator==(const PartyPick&) const = default;
};

struct PartyEdit {
    PartySlots slots;
    std::optional<PartyPick> crip;

    // The slot a unit goes to by itself: 3 while it is empty, else the first empty, else 0.
    int partyEmptyCheck() const;
    bool partyAllEmptyCheck() const;
    // Each returns true when the screen rebuilds (the selection is then dropped).
    bool tapSlot(int slot);
    bool tapFreeUnit(int position, const std::string& unit);
    bool tapClear();
};

// Clearing without a selection empties slots in this order, the leader last.
inline constexpr int kClearOrder[5] = {1, 2, 4, 5, 3};

}  // namespace game
