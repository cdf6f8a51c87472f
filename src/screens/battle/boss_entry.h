#pragma once

// The switch to the boss fight: the field cleared, the party lined up on row 7, the view fixed
// on the top nine rows and the warning show.

namespace game {

class ModeGame;

// Installs the entry into the screen's bossInitFnc.
void installBossEntry(ModeGame& v);

}  // namespace game
