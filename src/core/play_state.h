#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/iap_offer.h"
#include "core/server_rows.h"
#include "platform/json.h"

namespace game {

// The mailbox lists: the player's own mails and the mails to every player.
struct MailLists {
    std::vector<MailRecord> user;
    std::vector<MailRecord> admin;
};

// What the title leaves alone on entry.
struct KeptPlayState {
    // Set at launch.
    std::int64_t AID = 0;
    std::int64_t TimeMaster = 0;
    std::string LangMaster = "ja";
    int PARTY_MAX = 3;
    // Set again by the login chain.
    std::optional<MasterRecord> MASTERS;
    // The shop's flag: untouched at entry, cleared when the title is ready.
    bool inappMenuFlag = false;
    // The diamond offers; the shop clears them at each opening.
    std::optional<IapOffers> IAP_DATA;
    // Read from their local files by the screens that use them.
    std::optional<std::map<std::string, bool>> LOCK;       // unit index as text
    std::optional<std::map<std::string, bool>> HELPERLOG;  // player number as text
};

// The caches the title clears on entry and again when its login chain is
// done (with inappMenuFlag).
struct TitleReadyState {
    std::optional<std::vector<std::int64_t>> FRIEND;
    std::optional<platform::Json> HELPER;
    MailLists MAILS;
    std::map<std::string, std::string> MESSAGE_NAME;  // player number as text -> name
    std::int64_t ALERTS_LOAD = 0;
    std::int64_t MESSAGE_LOAD = 0;
};

// Everything the title clears on entry: the caches above, and the rows its
// login chain fills.
struct TitleEntryState : TitleReadyState {
    std::optional<AppMasterRecord> APPMASTERS;
    std::optional<PlayerRecord> PLAYERS;
    std::optional<ArenaRecord> BATTLES;
    std::map<std::string, UnitRecord> UNITS;  // unit index as text
    std::optional<PartyList> PARTY;
    std::map<std::string, int> BOOKS;           // character number as text -> 1
    std::map<std::string, QuestRecord> QUESTS;  // area id as text
    std::optional<StageMasters> STAGE_MASTERS;
    std::optional<std::map<std::string, MailOpenRecord>> NEWS_OPEN;  // by mail id as text
    std::optional<std::int64_t> FRIEND_APP_QTY;
    std::int64_t TITLE_LOGIN = 0;
    // The player's row of the score battle shown or fought: the score battle screen resets it
    // at each entry and loads it, the battle changes it.
    std::optional<RaidScoreRecord> RAIDS;
};

// The shared state of a running game: the player's rows and the caches the
// screens keep (the frame's UI flags live in UiState). One object, owned by
// the game. Names follow the game's upper-case globals; each part above is a
// base, so a member is reached by its name alone.
struct PlayState : KeptPlayState, TitleEntryState {
    void resetAtTitleEntry() { static_cast<TitleEntryState&>(*this) = {}; }
    // What the title sets once its login chain is done.
    void resetCachesAtTitleReady() {
        static_cast<TitleReadyState&>(*this) = {};
        inappMenuFlag = false;
    }
};

// Every member under its name, rows through their descriptors, absent ones
// as null. `STAGE_MASTERS` shows only its area ids, by quest kind.
platform::Json playStateToJson(const PlayState& state);

}  // namespace game
