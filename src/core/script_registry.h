#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Defined by the battle screen; the scripts only see them through their func.
class BattleScreen;
class BattleUnit;

// Nine lines of eleven cells joined by "\n" (no break after the last line), written as a unit
// of the player's side sees it: "1" reached, "0" not, "." the unit itself at line 5, column 6.
using RangePattern = std::string;

// Called once when the script's last effect has resolved.
using ActionDone = std::function<void()>;
// Starts the action and returns true at once; the rest runs on tweens and timers.
using ActionFunc = std::function<bool(BattleScreen&, BattleUnit&, ActionDone)>;

// One action-script module: an attack, a boss attack or a special move.
struct ActionScript {
    std::string name;
    // Attack and boss-attack modules carry their reach; special modules have none (a special's
    // reach comes from its record).
    std::optional<RangePattern> range;
    // Empty until the module's family installs its body.
    ActionFunc func;
};

// Every action-script module of the game by name ("data.attack.12", "data.bossattack.1012",
// "data.special._13"). The running game owns one; the game data registers the modules and the
// script families install their bodies, so the battle reaches a script by its name alone.
class ScriptRegistry {
  public:
    // Registers a module without a body; false (nothing changes) when the name is taken.
    bool add(std::string name, std::optional<RangePattern> range);

    // The module registered under the name, or nullptr (logged once per name) when there is none.
    const ActionScript* find(std::string_view name) const;

    // Installs the body of a registered module; false (and logged) for an unknown name.
    bool setFunc(std::string_view name, ActionFunc func);

    // All registered names in sorted order.
    std::vector<std::string> names() const;
    std::size_t size() const { return modules_.size(); }

  private:
    std::map<std::string, ActionScript, std::less<>> modules_;
};

}  // namespace game
