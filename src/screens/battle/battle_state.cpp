#include "screens/battle/battle_state.h"

#include <ostream>

#include "core/enum_names.h"

namespace game {

const char* to_string(BattlePhase phase) {
    switch (phase) {
        case BattlePhase::event:
            return "event";
        case BattlePhase::stay:
            return "stay";
        case BattlePhase::attackplayer:
            return "attackplayer";
        case BattlePhase::enemyMove:
            return "enemyMove";
        case BattlePhase::pause:
            return "pause";
        case BattlePhase::gameover:
            return "gameover";
        case BattlePhase::clear:
            return "clear";
        case BattlePhase::bossbrake:
            return "bossbrake";
    }
    return "event";
}

std::ostream& operator<<(std::ostream& out, BattlePhase phase) {
    return out << to_string(phase);
}

namespace {

constexpr EnumNames<QuestType, 3> kQuestTypeNames = {{
    {QuestType::normal, "normal"},
    {QuestType::battle, "battle"},
    {QuestType::raid, "raid"},
}};

}  // namespace

GAME_ENUM_NAME_FUNCTIONS(QuestType, parseQuestType, kQuestTypeNames, "normal")

}  // namespace game
