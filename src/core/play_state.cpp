#include "core/play_state.h"

namespace game {

void PlayState::resetAtTitleEntry() {
    APPMASTERS.reset();
    PLAYERS.reset();
    PARTY.reset();
    BATTLES.reset();
    STAGE_MASTERS.reset();
    FRIEND.reset();
    HELPER.reset();
    NEWS_OPEN.reset();
    FRIEND_APP_QTY.reset();
    UNITS.clear();
    BOOKS.clear();
    QUESTS.clear();
    MAILS = {};
    TITLE_LOGIN = 0;
    ALERTS_LOAD = 0;
    MESSAGE_LOAD = 0;
    MESSAGE_NAME.clear();
}

void PlayState::resetCachesAtTitleReady() {
    ALERTS_LOAD = 0;
    MESSAGE_LOAD = 0;
    inappMenuFlag = false;
    MESSAGE_NAME.clear();
    FRIEND.reset();
    HELPER.reset();
    MAILS = {};
}

}  // namespace game
