#include "screens/battle/battle_state.h"

#include <ostream>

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

const char* to_string(QuestType type) {
    switch (type) {
        case QuestType::normal:
            return "normal";
        case QuestType::battle:
            return "battle";
        case QuestType::raid:
            return "raid";
    }
    return "normal";
}

std::optional<QuestType> parseQuestType(std::string_view text) {
    for (QuestType t : {QuestType::normal, QuestType::battle, QuestType::raid})
        if (text == to_string(t)) return t;
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, QuestType type) {
    return out << to_string(type);
}

void to_json(platform::Json& out, QuestType type) {
    out = to_string(type);
}

}  // namespace game
