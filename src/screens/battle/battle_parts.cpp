/*
 * Makes the battle screen's standard collaborators and lists those that are told when a visit
 * begins and ends. The makers are given the same screen, and the resulting struct owns what they
 * return.
 */
#include "screens/battle/battle_parts.h"

namespace game {

// The pointers do not own the parts and are good only while this struct holds them. A part added
// to the struct must be added here too, or it misses enter and leave.
std::vector<BattlePart*> BattleParts::all() const {
    return {items.get(),   states.get(), skills.get(),   attack.get(), suspend.get(),
            outcome.get(), boss.get(),   specials.get(), panels.get(), party.get(),
            damage.get(),  cues.get(),   controls.get(), stage.get(),  turns.get(),
            deaths.get(),  enemies.get()};
}

BattleParts standardParts(ModeGame& screen) {
    BattleParts p;
    p.items = makeFieldItems(screen);
    p.states = makeStatusEffects(screen);
    p.skills = makeSkillEngine(screen);
    p.attack = makeAttackPhase(screen);
    p.suspend = makeSuspendRecord(screen);
    p.outcome = makeBattleOutcome(screen);
    p.boss = makeBossEntry(screen);
    p.specials = makeSpecialMoves(screen);
    p.panels = makeBattlePanels(screen);
    p.party = makePartyMovement(screen);
    p.damage = makeDamage(screen);
    p.cues = makeEffectCues(screen);
    p.controls = makeBattleControls(screen);
    p.stage = makeStageLoading(screen);
    p.turns = makeTurnCycle(screen);
    p.deaths = makeDeaths(screen);
    p.enemies = makeEnemyMoves(screen);
    p.services = makeScriptServices(screen);
    return p;
}

}  // namespace game
