/*
 * Gathers the script families' install tables, copies their bodies into a registry and checks the
 * tables for mistakes. installActionScripts registers the catalogue's modules first and then
 * installs the bodies over them. checkScriptFamilies compares the same tables with the catalogue
 * and tries them out on a registry of its own.
 */
#include "data/action_scripts.h"

#include <array>
#include <map>
#include <set>

#include "data/script_families.h"
#include "rules/script_catalogue.h"

namespace game {

namespace {

// Built on first call, so it does not depend on the initialisation order of other source files.
// The size must match the list: a shorter list would leave null pointers, which the loops here
// dereference.
const std::array<const ScriptFamilyTable*, 13>& allFamilies() {
    static const std::array<const ScriptFamilyTable*, 13> families{
        &cellStrikeAttacks(),     &nearestShotAttacks(),  &fixedDirectionShotAttacks(),
        &attackerStrikeAttacks(), &targetEffectAttacks(), &stationaryBossAttacks(),
        &relocatingBossAttacks(), &supportSpecials(),     &shotSpecials(),
        &aroundCellSpecials(),    &allOpponentSpecials(), &movingCellSpecials(),
        &timedEventSpecials(),
    };
    return families;
}

}  // namespace

std::span<const ScriptFamilyTable* const> scriptFamilies() {
    return allFamilies();
}

void installScriptFamilies(ScriptRegistry& registry,
                           std::span<const ScriptFamilyTable* const> families) {
    for (const ScriptFamilyTable* family : families) {
        for (const ScriptInstall& row : family->installs) {
            // A row without a body is passed over here, leaving the registry's entry as it was;
            // checkScriptFamilies reports such rows.
            if (row.func) registry.setFunc(row.name, row.func);
        }
    }
}

void installActionScripts(ScriptRegistry& registry) {
    registerScriptCatalogue(registry);
    installScriptFamilies(registry, scriptFamilies());
}

std::vector<std::string> checkScriptFamilies(std::span<const ScriptFamilyTable* const> families) {
    // The transparent std::less<> lets row names be looked up without building a std::string key.
    std::map<std::string, ScriptFamily, std::less<>> familyOf;
    for (const CatalogueModule& module : scriptCatalogue()) familyOf[module.name] = module.family;

    std::vector<std::string> problems;
    std::set<std::string_view> installed;
    for (const ScriptFamilyTable* family : families) {
        for (const ScriptInstall& row : family->installs) {
            const std::string name(row.name);
            const auto it = familyOf.find(row.name);
            if (it == familyOf.end()) {
                problems.push_back("\"" + name + "\" is no registered module");
            } else if (it->second != family->family) {
                problems.push_back("\"" + name + "\" is installed by another family than its own");
            }
            if (!row.func) problems.push_back("\"" + name + "\" has a row without a body");
            // One set serves all families, so a name repeated in another family's table is caught
            // as well as one repeated in the same table.
            if (!installed.insert(row.name).second) {
                problems.push_back("\"" + name + "\" is installed twice");
            }
        }
    }

    // A second pass works from the catalogue's side, finding modules that have no row at all,
    // which the loop above cannot see. Unfinished families are skipped, so their gaps are not
    // reported.
    ScriptRegistry registry = makeScriptRegistry();
    installScriptFamilies(registry, families);
    for (const ScriptFamilyTable* family : families) {
        if (!family->finished) continue;
        for (const auto& [name, memberOf] : familyOf) {
            if (memberOf != family->family) continue;
            const ActionScript* script = registry.find(name);
            if (!script || !script->func) {
                problems.push_back("\"" + name + "\" has no body, but its family is finished");
            }
        }
    }
    return problems;
}

}  // namespace game
