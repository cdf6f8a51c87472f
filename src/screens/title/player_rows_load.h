#pragma once

// The player's units and parties, loaded as the title's login chain loads
// them; the opening reloads them the same way once it has granted its units.

#include <functional>

namespace game {

class View;

// UNITS from the server (no rows gives none); any other failure ends in the
// network alert and `done` is not called.
void loadPlayerUnits(View& view, std::function<void()> done);
// PARTY from the player's parties row; a missing row is created with the
// default party and read back (a row reported missing that stands is read
// again, once). A failure ends in the network alert.
void loadPlayerParties(View& view, std::function<void()> done);

}  // namespace game
