#pragma once

#include "data/script_family.h"

// The install table of each script family, one file each under attack/, bossattack/, special/.

namespace game {

const ScriptFamilyTable& cellStrikeAttacks();
const ScriptFamilyTable& nearestShotAttacks();
const ScriptFamilyTable& fixedDirectionShotAttacks();
const ScriptFamilyTable& attackerStrikeAttacks();
const ScriptFamilyTable& targetEffectAttacks();

const ScriptFamilyTable& stationaryBossAttacks();
const ScriptFamilyTable& relocatingBossAttacks();

const ScriptFamilyTable& supportSpecials();
const ScriptFamilyTable& shotSpecials();
const ScriptFamilyTable& aroundCellSpecials();
const ScriptFamilyTable& allOpponentSpecials();
const ScriptFamilyTable& movingCellSpecials();
const ScriptFamilyTable& timedEventSpecials();

}  // namespace game
