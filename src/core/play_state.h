#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/server_rows.h"
#include "platform/json.h"

namespace game {

// The mailbox lists: the player's own mails and the mails to every player.
struct MailLists {
    std::vector<MailRecord> user;
    std::vector<MailRecord> admin;
};

// The shared state of a running game: the player's rows and the caches the
// screens keep (the frame's UI flags live in UiState). One object, owned by
// the game; the title clears it on every entry. Names follow the game's
// upper-case globals.
struct PlayState {
    // Set at launch, kept across title entries.
    std::int64_t AID = 0;
    std::int64_t TimeMaster = 0;
    std::string LangMaster = "ja";
    int PARTY_MAX = 3;

    // The player's rows, filled by the title's login chain.
    std::optional<AppMasterRecord> APPMASTERS;
    std::optional<MasterRecord> MASTERS;
    std::optional<PlayerRecord> PLAYERS;
    std::optional<ArenaRecord> BATTLES;
    std::map<std::string, UnitRecord> UNITS;  // unit index as text
    std::optional<PartyList> PARTY;
    std::map<std::string, int> BOOKS;           // character number as text -> 1
    std::map<std::string, QuestRecord> QUESTS;  // area id as text
    std::optional<StageMasters> STAGE_MASTERS;

    // Caches of the screens that show them.
    std::optional<std::vector<std::int64_t>> FRIEND;
    std::optional<platform::Json> HELPER;
    std::optional<std::map<std::string, MailOpenRecord>> NEWS_OPEN;  // by mail id as text
    std::optional<std::int64_t> FRIEND_APP_QTY;
    MailLists MAILS;
    std::map<std::string, std::string> MESSAGE_NAME;  // player number as text -> name
    std::int64_t ALERTS_LOAD = 0;
    std::int64_t MESSAGE_LOAD = 0;
    std::int64_t TITLE_LOGIN = 0;
    bool inappMenuFlag = false;

    // Read from their local files by the screens that use them; the title
    // leaves them alone.
    std::optional<std::map<std::string, bool>> LOCK;       // unit index as text
    std::optional<std::map<std::string, bool>> HELPERLOG;  // player number as text

    // What the title does on each entry: the rows and caches go back to
    // nothing or empty; AID, MASTERS, LOCK, HELPERLOG and inappMenuFlag stay.
    void resetAtTitleEntry();
    // What the title sets once its login chain is done.
    void resetCachesAtTitleReady();
};

}  // namespace game
