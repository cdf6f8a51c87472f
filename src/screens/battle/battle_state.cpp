/*
 * Ties the battle phases and quest types to their text names, one table for each enum, from which
 * the macros make the conversion functions.
 */
#include "screens/battle/battle_state.h"

#include <ostream>

#include "core/enum_names.h"

namespace game {

namespace {

constexpr EnumNames<BattlePhase, 8> kPhaseNames = {{
    {BattlePhase::event, "event"},
    {BattlePhase::stay, "stay"},
    {BattlePhase::attackplayer, "attackplayer"},
    {BattlePhase::enemyMove, "enemyMove"},
    {BattlePhase::pause, "pause"},
    {BattlePhase::gameover, "gameover"},
    {BattlePhase::clear, "clear"},
    {BattlePhase::bossbrake, "bossbrake"},
}};

// The post and the suspend record carry these texts, so a changed one no longer matches records
// already written.
constexpr EnumNames<QuestType, 3> kQuestTypeNames = {{
    {QuestType::normal, "normal"},
    {QuestType::battle, "battle"},
    {QuestType::raid, "raid"},
}};

}  // namespace

GAME_ENUM_NAME_FUNCTIONS(BattlePhase, parseBattlePhase, kPhaseNames, "event")
GAME_ENUM_NAME_FUNCTIONS(QuestType, parseQuestType, kQuestTypeNames, "normal")

}  // namespace game
