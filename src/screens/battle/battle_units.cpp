// Putting the units of the field on their cells and taking them off.

#include <array>
#include <map>
#include <string>

#include "platform/log.h"
#include "screens/battle/battle_screen.h"

namespace game {

// The given cell is the lower left of a two by two body: column 3, row 5 takes columns 3 and 4 of
// rows 5 and 4. All four cells are checked before one is written, so a refused call leaves the
// grid as it was.
void BattleScreen::bossMapFunc(std::string_view how, int col, int row, const UnitPtr& boss) {
    const std::array<CellPos, 4> body{CellPos{col, row}, CellPos{col + 1, row},
                                      CellPos{col, row - 1}, CellPos{col + 1, row - 1}};
    for (const CellPos& p : body) {
        if (!cell(p)) {
            platform::logWarn("battle: a boss body would leave the grid at column " +
                              std::to_string(col) + ", row " + std::to_string(row));
            return;
        }
    }
    // Clearing empties the four cells whoever stands in them, and boss may be null here.
    if (how != "set") {
        for (const CellPos& p : body) cell(p)->obj = nullptr;
        return;
    }
    if (!boss) return;
    // The body is taken first, so that no displaced unit is searched a place inside it.
    std::vector<std::pair<UnitPtr, CellPos>> displaced;
    for (const CellPos& p : body) {
        MapCell& c = *cell(p);
        if (c.obj && !c.obj->isSame(*boss)) {
            bool seen = false;
            // Another boss can hold several of these cells; it must be listed once, or it would be
            // removed twice.
            for (const auto& d : displaced) seen = seen || d.first == c.obj;
            if (!seen) displaced.emplace_back(c.obj, p);
        }
        c.obj = boss;
    }
    // Another boss is never moved; it and a unit with no free cell leave the field.
    for (const auto& [unit, from] : displaced) {
        if (unit->type == UnitType::boss ||
            !displacement().relocate(unit, from.col, from.row, std::nullopt))
            removeFromField(unit, "no free cell around a landing boss");
    }
}

// Returns the cell really taken, which next to a boss can differ from the one asked for. On the
// ordinary path only the cell is written and the unit's x and y stay as they are, so the caller
// has to bring it there.
std::optional<CellPos> BattleScreen::placeUnit(const UnitPtr& unit, int col, int row) {
    MapCell* c = cell(col, row);
    if (!unit || !c) {
        platform::logWarn("battle: a unit placed off the grid at column " + std::to_string(col) +
                          ", row " + std::to_string(row));
        return std::nullopt;
    }
    // A boss does not give way: the newcomer goes to a free cell instead, and its point moves with
    // it.
    if (c->obj && !c->obj->isSame(*unit) && c->obj->type == UnitType::boss) {
        const auto free = displacement().searchFreeCell(*unit, col, row);
        if (!free) {
            platform::logWarn("battle: no free cell next to the boss for a " +
                              std::string(to_string(unit->type)));
            return std::nullopt;
        }
        c = cell(*free);
        unit->x = c->x;
        unit->y = c->y;
        c->obj = unit;
        return free;
    }
    if (c->obj && !c->obj->isSame(*unit)) {
        const UnitPtr occupant = c->obj;
        // The second test looks at the cell again, so an occupant that is already gone from it is
        // not taken off the field.
        if (!displacement().pushing(unit->id(), col, row) && c->obj == occupant)
            removeFromField(occupant, "pushed aside with no free cell");
    }
    c->obj = unit;
    return CellPos{col, row};
}

void BattleScreen::removeFromField(const UnitPtr& unit, std::string_view why) {
    if (!unit) return;
    platform::logWarn("battle: " + std::string(to_string(unit->type)) + " " +
                      std::to_string(unit->index) + " leaves the field: " + std::string(why));
    for (MapCell& c : field_->cells)
        if (c.obj && c.obj->isSame(*unit)) c.obj = nullptr;
    // The pointer is compared as well as the index, so another unit stored under the same index
    // stays in the list.
    const auto drop = [&](std::map<int, UnitPtr>& list) {
        const auto it = list.find(unit->index);
        if (it != list.end() && it->second == unit) list.erase(it);
    };
    if (unit->isParty()) drop(state().playerData);
    if (unit->isFoe()) {
        drop(state().enemyData);
        // A unit with no hp left was counted off when it fell; counting it again would make
        // enemyQty too low.
        if (unit->hp > 0) --state().enemyQty;
    }
    if (unit->type == UnitType::block) drop(state().blockData);
    unit->removeSelf();
}

}  // namespace game
