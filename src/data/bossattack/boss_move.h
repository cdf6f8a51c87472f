#pragma once

// The move of a relocating boss attack: the boss leaves its four cells, goes to a destination
// chosen by its module's rule, pushes the occupants of its new body aside and takes the cells.

#include <functional>

#include "data/bossattack/boss_run.h"
#include "screens/battle/battle_screen.h"

namespace game {

// The modules' destination rules. Window rules keep to the allowed rows; a window that holds
// none of them takes the nearest allowed row.
enum class BossRule {
    Tour,          // module 3
    MiddleColumn,  // 4, 2003: column 3, rows 3 to 7
    Centre,        // 5: columns 2 to 4, rows 3 to 5
    FourCells,     // 6
    Low,           // 1012: columns 1 to 5, rows 3 to 7
    Wide,          // 12: columns 1 to 5, rows 2 to 7
    High,          // 13, 14: columns 1 to 5, rows 2 to 6
    NearHigh,      // 9: within two cells, rows 2 to 5
    NearMiddle,    // 11: column 3, rows of 9's window
    NearJump,      // 8, 2002: within two cells, rows 2 to 8
};
CellPos bossDestination(const BossRun& run, BossRule rule, CellPos anchor);

enum class BossMotion { Slide500, Slide300, Blink, Jump };

// The point of the boss's group on the body whose lower-left cell is the anchor.
platform::Point bossPoint(const BattleScreen& screen, CellPos anchor);

// The landing strike of a jump: the twelve cells of the new body and around it that lie on the
// grid, the party unit on each struck and a flash drawn there.
void landingStrike(const BossRun& run, CellPos to);

// Push passes over the body at the destination, at most 100, then the take.
void takeBody(const BossRun& run, CellPos to);

// Runs the whole move from the anchor by the rule and motion; then() once the boss holds its new
// cells, with the destination (nullptr: done at once). A boss that falls before the take is
// neither moved on nor written into cells: the run's done comes instead.
void moveBoss(const BossRun& run, CellPos anchor, BossRule rule, BossMotion motion,
              std::function<void(CellPos)> then);

}  // namespace game
