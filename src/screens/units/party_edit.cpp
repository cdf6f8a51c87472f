/*
 * Works out what each tap in the party editor does to a working copy of five slots, where "0"
 * means empty. A first tap usually stores a pending pick in crip, and a second one swaps, places
 * or clears with it and drops the pick. Only the copy in slots changes here.
 */
#include "screens/units/party_edit.h"

#include <utility>

namespace game {

int PartyEdit::partyEmptyCheck() const {
    if (slots.slot(PartySlots::kLeaderSlot) == "0") return PartySlots::kLeaderSlot;
    for (int s = 1; s <= PartySlots::kSlotCount; ++s)
        if (slots.slot(s) == "0") return s;
    return 0;
}

bool PartyEdit::partyAllEmptyCheck() const {
    for (int s = 1; s <= PartySlots::kSlotCount; ++s)
        if (slots.slot(s) != "0") return false;
    return true;
}

bool PartyEdit::tapSlot(int slot) {
    if (!crip) {
        crip = PartyPick{PartyPick::Type::Party, slot, "0"};
        return false;
    }
    if (crip->type == PartyPick::Type::Party) {
        // Both values are read before either is written, so the swap loses nothing. Tapping the
        // picked slot again swaps it with itself, which just drops the pick.
        std::string a = slots.slot(crip->index);
        std::string b = slots.slot(slot);
        slots.setSlot(crip->index, std::move(b));
        slots.setSlot(slot, std::move(a));
    } else {
        slots.setSlot(slot, crip->unit);
    }
    crip.reset();
    return true;
}

bool PartyEdit::tapFreeUnit(int position, const std::string& unit) {
    if (crip && crip->type == PartyPick::Type::Party) {
        slots.setSlot(crip->index, unit);
        crip.reset();
        return true;
    }
    if (!crip) {
        if (const int slot = partyEmptyCheck(); slot > 0) {
            slots.setSlot(slot, unit);
            return true;
        }
    }
    // Reached with no slot empty, or with another free unit already picked, which this one
    // replaces.
    crip = PartyPick{PartyPick::Type::Stock, position, unit};
    return false;
}

bool PartyEdit::tapClear() {
    if (crip) {
        if (crip->type == PartyPick::Type::Party) slots.setSlot(crip->index, "0");
        crip.reset();
        return true;
    }
    for (int slot : kClearOrder) {
        if (slots.slot(slot) != "0") {
            slots.setSlot(slot, "0");
            return true;
        }
    }
    return false;
}

}  // namespace game
