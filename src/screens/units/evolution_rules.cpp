/*
 * Decides whether a unit can evolve and with which materials, without changing any state. The grid
 * uses countUnits once and then evolCheck per unit, which works on counts alone; the popup uses
 * chooseEvolMaterials and evolutionPossible, which work on actual units. Both paths rest on
 * freeUnit, so they agree on what may be used up.
 */
#include "screens/units/evolution_rules.h"

#include <algorithm>
#include <set>

#include "rules/chara_data.h"

namespace game {

// Rarity 3, for example, costs 1000 + 9 × 1000 = 10000 gold.
std::int64_t evolutionCost(int no) {
    const std::int64_t rare = lookupCharaData(no).rare;
    return 1000 + rare * rare * 1000;
}

bool freeUnit(std::int64_t index, const PartyList& parties,
              const std::map<std::string, bool>& lock) {
    return !partySetCheck(index, parties) && !lock.contains(std::to_string(index));
}

UnitCounts countUnits(const std::map<std::string, UnitRecord>& units, const PartyList& parties,
                      const std::map<std::string, bool>& lock) {
    UnitCounts out;
    for (const auto& [key, unit] : units) {
        const std::string no = std::to_string(unit.no);
        ++out.noQtyTotalList[no];
        if (freeUnit(unit.index, parties, lock)) ++out.noQtyList[no];
    }
    return out;
}

bool evolCheck(const UnitRecord& unit, const UnitCounts& counts, bool unitFree) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    // A character without lvmax counts as 0 here, so its level does not hold the unit back.
    if (!chara.evol || unit.lv < chara.lvmax.value_or(0)) return false;
    std::map<int, int> served;
    for (const EvolMaterial& m : chara.evol->mat) {
        const auto it = counts.noQtyList.find(std::to_string(m.no));
        int free = it == counts.noQtyList.end() ? 0 : it->second;
        // The unit cannot be its own material. It is taken off only when free, as a bound unit was
        // never in noQtyList. With three free units of its number and two entries asking for it, 2
        // and then 1 remain and both are served; with two free units the second entry fails.
        if (m.no == unit.no && unitFree) --free;
        if (free - served[m.no] < 1) return false;
        ++served[m.no];
    }
    return true;
}

std::vector<EvolPick> chooseEvolMaterials(const UnitRecord& unit,
                                          const std::map<std::string, UnitRecord>& units,
                                          const PartyList& parties,
                                          const std::map<std::string, bool>& lock) {
    std::vector<EvolPick> picks;
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    if (!chara.evol) return picks;
    // Candidates by index, so the lowest free one is taken, in the popup and the commit alike.
    std::vector<const UnitRecord*> byIndex;
    for (const auto& [key, u] : units) byIndex.push_back(&u);
    // The map is ordered by its text keys, where "10" comes before "2", so a numeric sort is
    // needed.
    std::sort(byIndex.begin(), byIndex.end(),
              [](const UnitRecord* a, const UnitRecord* b) { return a->index < b->index; });
    // Starts with the evolving unit itself and grows with each pick, so no unit serves two
    // entries.
    std::set<std::int64_t> taken{unit.index};
    for (const EvolMaterial& m : chara.evol->mat) {
        EvolPick pick;
        pick.no = m.no;
        const UnitRecord* bound = nullptr;
        const UnitRecord* found = nullptr;
        for (const UnitRecord* u : byIndex) {
            if (u->no != m.no || taken.contains(u->index)) continue;
            if (freeUnit(u->index, parties, lock)) {
                found = u;
                break;
            }
            if (!bound) bound = u;
        }
        if (!found) found = bound;
        if (found) {
            taken.insert(found->index);
            pick.unit = *found;
            pick.inParty = partySetCheck(found->index, parties);
            pick.locked = lock.contains(std::to_string(found->index));
        }
        // An entry without any unit is pushed too, which keeps one pick per entry.
        picks.push_back(std::move(pick));
    }
    return picks;
}

std::vector<std::int64_t> evolIndexList(const std::vector<EvolPick>& picks) {
    std::vector<std::int64_t> out;
    for (const EvolPick& p : picks)
        if (p.unit) out.push_back(p.unit->index);
    return out;
}

bool evolutionPossible(const UnitRecord& unit, bool locked, const std::vector<EvolPick>& picks,
                       std::int64_t gold) {
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    if (locked || !chara.evol || unit.lv < chara.lvmax.value_or(0)) return false;
    // all_of is true for an empty list, so that case is refused separately.
    if (picks.empty() ||
        !std::all_of(picks.begin(), picks.end(), [](const EvolPick& p) { return p.free(); }))
        return false;
    return gold >= evolutionCost(static_cast<int>(unit.no));
}

}  // namespace game
