#pragma once

// The player's units and parties, loaded as the title's login chain loads
// them; the opening reloads them the same way once it has granted its units.

#include <cstdint>
#include <functional>
#include <string>

namespace game {

class View;

// The party a player gets before choosing one: the first unit in the
// leader's slot, the second and third beside it.
inline constexpr const char* kDefaultParty = "0,2,1,3,0";

std::string playerUnitsStatement(std::int64_t aid);
// Creates the player's parties row holding the default party (or sets it).
std::string defaultPartyStatement(std::int64_t aid);
// Creates the player's parties row holding the default party; a row standing stays as it is
// (the database refuses the statement).
std::string newPartyStatement(std::int64_t aid);

// UNITS from the server (no rows gives none); any other failure ends in the
// network alert and `done` is not called.
void loadPlayerUnits(View& view, std::function<void()> done);
// PARTY from the player's parties row; a missing row is created with the
// default party and read back (a row reported missing that stands is read
// again, once). A failure ends in the network alert.
void loadPlayerParties(View& view, std::function<void()> done);

}  // namespace game
