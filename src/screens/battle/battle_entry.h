#pragma once

// A way into the battle for the driver and the window's --battle option: a post and a player
// fixture in one JSON object, and a dump of the running battle.

#include <optional>
#include <string>

#include "screens/battle/battle_grid.h"

#include "platform/json.h"

namespace game {

class Game;
class ModeGame;

// {"post": BattlePost, "player": {"aid", "lv", "class", "name", "gold", "diamond",
//  "units": [{"no", "lv"}, ...] (the party, slots 1 to 5), "gauge" (optional start gauge),
//  "area" (optional area record: "view", "img", "block", "stage"), "raids" (optional: the
//  score battle's row, {"win", "score", "gift", "next", "nextLv"})}}.
// Resets the play state, fills it from the player and asks for mode_game with the post.
// False with the reason when the fixture is not usable.
bool enterBattle(Game& game, const platform::Json& fixture, std::string& why);

// The battle's state: phase, turn, bottomLine, counters, occupied cells, gold piles, field
// items and traps and the kill list.
platform::Json battleState(const ModeGame& view);

// The unit on one cell strikes the unit on another: with its own attack, or with the power
// given. False with the reason when a cell holds no unit.
bool battleStrike(ModeGame& view, CellPos from, CellPos to, std::optional<double> power,
                  std::string& why);

}  // namespace game
