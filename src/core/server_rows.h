#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace game {

// The player's rows as the login chain reads them. Row values arrive as texts
// (or null); numeric columns are converted on load, and a column that is
// missing, null or not a number takes the server's default for it.

// `ids`: one per account.
struct AccountRecord {
    std::int64_t id = 0;
    std::string oudid{};
    std::string pass{};
};

// `appMasters` row 1, written only by the server side.
struct AppMasterRecord {
    std::int64_t id = 0;
    // Table -> "main", "sub" or "subex"; nothing when the row has none.
    std::optional<std::map<std::string, std::string>> server{};
    std::string veriOS{}, verGoogle{};
    std::string urliOS{}, urlGoogle{};
    std::string openiOS{}, openGoogle{};
    std::string infourl{}, fileDLurl{}, tokenurl{};
    std::string raidId{};
    // Every column but `server` as the text that arrived, for the store
    // columns of builds without a field of their own.
    std::map<std::string, std::string> columns{};

    // The store column of a build: "ver", "url" or "open" followed by the
    // build's `deviceCase`; the empty text when the row has no such column.
    std::string storeColumn(std::string_view prefix, std::string_view deviceCase) const;
};

// `masters`: the public profile.
struct MasterRecord {
    std::string id{};
    std::string name{};
    std::int64_t lv = 1;
    std::int64_t partyno = 1;
    std::int64_t leaderno = 13;
    std::int64_t leaderlv = 0;
    std::int64_t class_ = 1;  // the column `class`
    std::int64_t modified = 0;
    std::int64_t created = 0;
};

// `players`: the private state.
struct PlayerRecord {
    std::string id{};
    std::int64_t power = 0, timebase = 0, exp = 0, gold = 0, diamond = 0, unit = 0;
    std::int64_t unitindex = 0, pt = 0, login = 0, logincount = 0, piece = 0, piecetotal = 0;
    std::int64_t device = 0, review = 0;
    std::string ui{}, country{}, ver{};
};

// `battles`: the arena record.
struct ArenaRecord {
    std::string id{};
    std::int64_t class_ = 0;  // the column `class`; no screen reads it
    std::int64_t win = 0, winpt = 0, total = 0;
    std::string battleid{};
    std::int64_t affirmation = 0, interval = 0;
};

// `parties`: five unit indexes joined by "," per party column.
struct PartyRecord {
    std::string id{};
    std::string data1{}, data2{}, data3{};
    // Column `data` + n (1 to 3); the empty text for any other n.
    const std::string& data(int n) const;
};

// The five slots of one party: a unit index as text, or "0" for empty.
// Slots count from 1; slot 3 is the leader.
struct PartySlots {
    static constexpr int kSlotCount = 5;
    static constexpr int kLeaderSlot = 3;

    std::array<std::string, kSlotCount> slots{"0", "0", "0", "0", "0"};

    // "0" outside 1-5.
    const std::string& slot(int n) const;
    // Ignored outside 1-5.
    void setSlot(int n, std::string index);
    std::string join() const;
    // "" gives five "0"; a text of another length is cut or filled with "0".
    static PartySlots fromText(std::string_view text);
    bool operator==(const PartySlots&) const = default;
};

// The `PARTY_MAX` parties, counted from 1.
class PartyList {
  public:
    PartyList() = default;
    explicit PartyList(std::vector<PartySlots> parties) : parties_(std::move(parties)) {}
    int size() const { return static_cast<int>(parties_.size()); }
    // Party n, or nothing outside 1..size().
    const PartySlots* party(int n) const;
    PartySlots* party(int n);

  private:
    std::vector<PartySlots> parties_;
};

// `quests`: kept as the texts that arrived.
struct QuestRecord {
    std::string id{}, mid{}, area{}, data{};
};

// `units`: every column a number.
struct UnitRecord {
    std::int64_t id = 0, mid = 0, index = 0, no = 0, lv = 1, exp = 0, limit = 0;
};

// `books`: one per character the player ever owned.
struct BookRecord {
    std::int64_t id = 0, mid = 0, no = 0;
};

// `stageMasters`: one quest area, with its `data` spread onto the record.
struct AreaRecord {
    std::string id{};         // as it arrived
    std::string data{};       // as it arrived
    std::string condition{};  // JSON text of the area's condition; "" for none
    std::int64_t advflag = 0;
    platform::Json stage = platform::Json::array();  // the area's stage entries
    std::string view{};
    std::string img{};
    std::string block{};
    std::optional<double> zoomX{}, zoomY{};
    std::optional<std::int64_t> raidId{};
};

// Quest kind -> area id -> area.
using StageMasters = std::map<int, std::map<std::int64_t, AreaRecord>>;

// `mails`: one message of the mailbox.
struct MailRecord {
    std::int64_t id = 0, mid = 0, writer = 0;
    std::string title{}, data{}, gift{};
    std::int64_t open = 0, created = 0;
};

// `newsOpen`: a mail the player has opened. A mark the client adds for a
// new row has id 0.
struct MailOpenRecord {
    std::int64_t id = 0, mid = 0, mailsid = 0, flag = 0;
};

// Each parser gives nothing when the row is not a JSON object.
std::optional<AccountRecord> parseAccountRecord(const platform::Json& row);
std::optional<AppMasterRecord> parseAppMasterRecord(const platform::Json& row);
std::optional<MasterRecord> parseMasterRecord(const platform::Json& row);
std::optional<PlayerRecord> parsePlayerRecord(const platform::Json& row);
std::optional<ArenaRecord> parseArenaRecord(const platform::Json& row);
std::optional<PartyRecord> parsePartyRecord(const platform::Json& row);
std::optional<QuestRecord> parseQuestRecord(const platform::Json& row);
std::optional<UnitRecord> parseUnitRecord(const platform::Json& row);
std::optional<BookRecord> parseBookRecord(const platform::Json& row);
std::optional<AreaRecord> parseAreaRecord(const platform::Json& row);
std::optional<MailRecord> parseMailRecord(const platform::Json& row);
std::optional<MailOpenRecord> parseMailOpenRecord(const platform::Json& row);

// Party n of memory is column `data` + n split at ",".
PartyList partiesFromRecord(const PartyRecord& record, int partyMax);

// The in-memory tables the login fills from lists of rows; entries that
// are not rows are left out.
std::map<std::string, UnitRecord> unitsFromRows(const platform::Json& rows);    // by `index`
std::map<std::string, int> booksFromRows(const platform::Json& rows);           // `no` -> 1
std::map<std::string, QuestRecord> questsFromRows(const platform::Json& rows);  // by `area`
StageMasters stageMastersFromRows(const platform::Json& rows);

// The quest kind of an area id: 1 main (below 1000), 2 event (1000-1999),
// 3 sub (from 2000).
int areaQuestKind(std::int64_t areaId);

}  // namespace game
