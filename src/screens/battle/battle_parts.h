#pragma once

// The collaborators of the battle screen, made together when the screen is made and owned by
// it. Each is a small interface, so a test (or the driver) hands in its own in place of one.

#include <functional>
#include <memory>
#include <vector>

#include "screens/battle/attack_phase.h"
#include "screens/battle/battle_controls.h"
#include "screens/battle/battle_outcome.h"
#include "screens/battle/battle_panels.h"
#include "screens/battle/boss_entry.h"
#include "screens/battle/damage.h"
#include "screens/battle/deaths.h"
#include "screens/battle/effect_cues.h"
#include "screens/battle/enemy_move.h"
#include "screens/battle/field_items.h"
#include "screens/battle/party_movement.h"
#include "screens/battle/script_services.h"
#include "screens/battle/skill_engine.h"
#include "screens/battle/special_attack.h"
#include "screens/battle/stage_loading.h"
#include "screens/battle/status_effects.h"
#include "screens/battle/suspend_resume.h"
#include "screens/battle/turn_cycle.h"

namespace game {

class ModeGame;

struct BattleParts {
    std::unique_ptr<FieldItems> items;
    std::unique_ptr<StatusEffects> states;
    std::unique_ptr<SkillEngine> skills;
    std::unique_ptr<AttackPhase> attack;
    std::unique_ptr<SuspendRecord> suspend;
    std::unique_ptr<BattleOutcome> outcome;
    std::unique_ptr<BossEntry> boss;
    std::unique_ptr<SpecialMoves> specials;
    std::unique_ptr<BattlePanels> panels;
    std::unique_ptr<PartyMovement> party;
    std::unique_ptr<Damage> damage;
    std::unique_ptr<EffectCues> cues;
    std::unique_ptr<BattleControls> controls;
    std::unique_ptr<StageLoading> stage;
    std::unique_ptr<TurnCycle> turns;
    std::unique_ptr<Deaths> deaths;
    std::unique_ptr<EnemyMoves> enemies;
    // What the scripts call on the screen; it keeps nothing for a visit.
    std::unique_ptr<ScriptServices> services;

    // Every part told of the visits (all but the services), in the order above.
    std::vector<BattlePart*> all() const;
};

// The game's own parts for the screen.
BattleParts standardParts(ModeGame& screen);

// Makes the parts for a screen being made; the screen is not initialised yet.
using PartsMaker = std::function<BattleParts(ModeGame& screen)>;

}  // namespace game
