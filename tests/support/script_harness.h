#pragma once

// Runs action scripts outside a battle. BattleScreen and BattleUnit are stand-ins until the
// battle screen exists; they grow with the operations the scripts call.

#include <string>
#include <string_view>
#include <vector>

#include "core/script_registry.h"

namespace game {

class BattleScreen {
  public:
    // The operations a script called, in order ("damageFunc", ...).
    std::vector<std::string> calls;
};

class BattleUnit {
  public:
    std::string type = "player";
    double x = 0;
    double y = 0;
};

}  // namespace game

namespace game::testing {

struct ScriptRun {
    bool found = false;  // the module is registered and has a body
    bool returned = false;
    int doneCalls = 0;
};

// Calls the func registered under the name with the stand-ins, counting its done calls.
inline ScriptRun runScript(const ScriptRegistry& registry, std::string_view name,
                           BattleScreen& screen, BattleUnit& unit) {
    ScriptRun run;
    const ActionScript* script = registry.find(name);
    if (!script || !script->func) return run;
    run.found = true;
    run.returned = script->func(screen, unit, [&run] { ++run.doneCalls; });
    return run;
}

}  // namespace game::testing
