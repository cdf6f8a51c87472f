#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/script_registry.h"
#include "data/script_family.h"

namespace game {

// Every family's install table, attacks, boss attacks, then specials.
std::span<const ScriptFamilyTable* const> scriptFamilies();

// Registers the catalogue's modules and installs the bodies of every family (the executable
// does this once for the running game).
void installActionScripts(ScriptRegistry& registry);

// Installs the bodies of the given families into an already registered registry.
void installScriptFamilies(ScriptRegistry& registry,
                           std::span<const ScriptFamilyTable* const> families);

// What is wrong with the install tables, one line each (empty when all is well): a row naming no
// module of its own family, a row without a body, a module installed twice and, in a family
// marked finished, a registered module left without a body.
std::vector<std::string> checkScriptFamilies(std::span<const ScriptFamilyTable* const> families);

}  // namespace game
