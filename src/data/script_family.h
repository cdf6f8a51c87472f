#pragma once

#include <span>
#include <string_view>

#include "core/script_registry.h"
#include "rules/script_catalogue.h"

namespace game {

// A script body: keeps no state of its own, so a plain function is enough.
using ActionBody = bool (*)(BattleScreen&, BattleUnit&, ActionDone);

// One row of a family's install table: the module's registered name and its body.
struct ScriptInstall {
    std::string_view name;
    ActionBody func;
};

// The bodies of one script family, as its file lists them.
struct ScriptFamilyTable {
    ScriptFamily family;
    // True once every module of the family has its body; the data check then holds it to that.
    bool finished;
    std::span<const ScriptInstall> installs;
};

}  // namespace game
