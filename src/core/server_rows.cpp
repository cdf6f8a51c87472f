/*
 * Turns the server's JSON rows into typed records, and lists of rows into maps the game can look
 * things up in. The small readers at the top take one column each and absorb its loose typing; the
 * parse functions build a record from them, and the functions ending in FromRows run a parse
 * function over a whole array and key the results. Parsing is lenient: a row is refused only when
 * it is not an object, while a missing or unusable column takes a default. Party texts are kept as
 * they come and are split into slots later, by partiesFromRecord.
 */
#include "core/server_rows.h"

#include <cmath>

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

// A column as text: texts as they are, numbers by the game's number rule,
// null and missing as the empty text.
std::string textOf(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return platform::numberToText(value.get<double>());
    // Arrays and objects become their JSON text, so a column sent as real JSON can still be kept
    // as text.
    return platform::dumpJson(value);
}

// A missing column and a null one both give the empty text; a caller that must tell them apart has
// to look for the column itself, as parseAreaRecord does for "condition".
std::string textOf(const Json& row, const char* column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : textOf(*it);
}

std::optional<double> numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return platform::textToNumber(value.get<std::string>());
    return std::nullopt;
}

// A number as a whole 64-bit one (the fraction dropped); nothing past that
// range or for NaN, whose cast would be undefined.
std::optional<std::int64_t> wholeOf(double n) {
    // Written as a negated comparison because NaN fails every comparison and so ends up here too.
    // The bound lies just under the largest 64-bit value, about 9.22e18. In range, 12.9 gives 12
    // and -2.7 gives -2.
    if (!(std::abs(n) <= 9.0e18)) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(n));
}

// A numeric column; missing or null takes the server default, anything that
// is not a number as well, with a log line the first time.
std::int64_t integerOf(const Json& row, const char* table, const char* column,
                       std::int64_t fallback) {
    // The table name serves only the log line. A column holding 12, "12" or "12.9" gives 12;
    // "abc", true or an object gives the fallback and is logged once per table and column, however
    // many rows have it.
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return fallback;
    const auto n = numberOf(*it);
    const auto whole = n ? wholeOf(*n) : std::nullopt;
    if (!whole) {
        platform::Log::get().once(
            platform::LogLevel::Warn, std::string("row-number:") + table + "." + column,
            std::string("a ") + table + " row holds a " + column + " that is not a number");
        return fallback;
    }
    return *whole;
}

// A column that holds a JSON object, either as one or as its text; nothing
// for anything else (a text that is not an object, a number, null).
std::optional<Json> objectOf(const Json& value) {
    if (value.is_object()) return value;
    if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    // Valid JSON is not enough: the text "[1]" parses but holds an array, so it gives nothing.
    auto parsed = platform::parseJson(value.get<std::string>());
    if (parsed && parsed->is_object()) return parsed;
    return std::nullopt;
}

// Runs the parse function over each row and keeps the results in row order. Rows it refuses are
// left out without a log line, and anything but an array gives an empty list, so callers need no
// check of their own.
template <typename Record, typename Parse>
std::vector<Record> parseRows(const Json& rows, Parse parse) {
    std::vector<Record> out;
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        if (auto r = parse(row)) out.push_back(std::move(*r));
    }
    return out;
}

// These two live at file scope because the accessors below return references; a reference to a
// local string would dangle.
const std::string kEmpty;
const std::string kEmptySlot = "0";

}  // namespace

std::string AppMasterRecord::storeColumn(std::string_view prefix,
                                         std::string_view deviceCase) const {
    // The two parts are joined into the column name, so "ver" and "iOS" look up "veriOS". A column
    // the row did not have gives the empty text.
    const auto it = columns.find(std::string(prefix) + std::string(deviceCase));
    return it == columns.end() ? std::string() : it->second;
}

const std::string& PartyRecord::data(int n) const {
    switch (n) {
        case 1:
            return data1;
        case 2:
            return data2;
        case 3:
            return data3;
        default:
            return kEmpty;
    }
}

// Slots count from 1, so slot 1 is the first array element. A number out of range reads as an
// empty slot, and setSlot ignores it.
const std::string& PartySlots::slot(int n) const {
    if (n < 1 || n > kSlotCount) return kEmptySlot;
    return slots[static_cast<std::size_t>(n - 1)];
}

void PartySlots::setSlot(int n, std::string index) {
    if (n < 1 || n > kSlotCount) return;
    slots[static_cast<std::size_t>(n - 1)] = std::move(index);
}

// Writes the slots in the comma form that fromText reads, with no comma after the last.
std::string PartySlots::join() const {
    std::string out;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) out += ',';
        out += slots[i];
    }
    return out;
}

PartySlots PartySlots::fromText(std::string_view text) {
    PartySlots p;
    if (text.empty()) return p;
    const auto pieces = split(text, ",");
    // A wrong count is logged but the text is still used as far as it goes: "7,8,9" fills the
    // first three slots and leaves the others at their defaults, and pieces past the last slot are
    // dropped. The log key holds the text itself, so each different broken text is reported once.
    if (pieces.size() != static_cast<std::size_t>(kSlotCount)) {
        platform::Log::get().once(platform::LogLevel::Warn, "party-text:" + std::string(text),
                                  "a party does not hold five slots: " + std::string(text));
    }
    for (std::size_t i = 0; i < p.slots.size() && i < pieces.size(); ++i) {
        // A slot left empty by a broken text counts as an empty slot.
        if (!pieces[i].empty()) p.slots[i] = pieces[i];
    }
    return p;
}

// Parties count from 1, and a number outside the list gives nullptr, which callers must check. The
// pointer leads into the list's own storage, so it must not be kept past a change of the list.
const PartySlots* PartyList::party(int n) const {
    if (n < 1 || n > size()) return nullptr;
    return &parties_[static_cast<std::size_t>(n - 1)];
}

PartySlots* PartyList::party(int n) {
    if (n < 1 || n > size()) return nullptr;
    return &parties_[static_cast<std::size_t>(n - 1)];
}

// Like the other row parsers, it gives nothing only for a row that is not an object; an object
// without the expected columns still gives a record, filled with defaults.
std::optional<AccountRecord> parseAccountRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    AccountRecord r;
    r.id = integerOf(row, "ids", "id", 0);
    r.oudid = textOf(row, "oudid");
    r.pass = textOf(row, "pass");
    return r;
}

std::optional<AppMasterRecord> parseAppMasterRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    AppMasterRecord r;
    r.id = integerOf(row, "appMasters", "id", 0);
    // Every column is also kept as text under its own name, which is what storeColumn searches.
    // The server map is left out because it is parsed on its own below.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() != "server") r.columns[it.key()] = textOf(it.value());
    }
    r.veriOS = textOf(row, "veriOS");
    r.verGoogle = textOf(row, "verGoogle");
    r.urliOS = textOf(row, "urliOS");
    r.urlGoogle = textOf(row, "urlGoogle");
    r.openiOS = textOf(row, "openiOS");
    r.openGoogle = textOf(row, "openGoogle");
    r.infourl = textOf(row, "infourl");
    r.fileDLurl = textOf(row, "fileDLurl");
    r.tokenurl = textOf(row, "tokenurl");
    r.raidId = textOf(row, "raidId");

    if (const auto it = row.find("server"); it != row.end() && !it->is_null()) {
        if (const auto map = objectOf(*it)) {
            std::map<std::string, std::string> server;
            for (auto e = map->begin(); e != map->end(); ++e) {
                // Only text values are taken over; an entry of another type is dropped without a
                // log line.
                if (e.value().is_string()) server[e.key()] = e.value().get<std::string>();
            }
            // Set even when the object has no usable entries, so an empty map here is different
            // from a row whose server column was missing or unreadable.
            r.server = std::move(server);
        } else if (!(it->is_string() && it->get<std::string>().empty())) {
            platform::Log::get().once(platform::LogLevel::Warn, "appMasters-server",
                                      "the application row's server map is not a JSON object; "
                                      "every table goes to main");
        }
    }
    return r;
}

std::optional<MasterRecord> parseMasterRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    MasterRecord r;
    r.id = textOf(row, "id");
    r.name = textOf(row, "name");
    // The record's own initial values serve as fallbacks here, so a missing column leaves the
    // field as the record type defines it instead of forcing 0.
    r.lv = integerOf(row, "masters", "lv", r.lv);
    r.partyno = integerOf(row, "masters", "partyno", r.partyno);
    r.leaderno = integerOf(row, "masters", "leaderno", r.leaderno);
    r.leaderlv = integerOf(row, "masters", "leaderlv", r.leaderlv);
    r.class_ = integerOf(row, "masters", "class", r.class_);
    r.modified = integerOf(row, "masters", "modified", r.modified);
    r.created = integerOf(row, "masters", "created", r.created);
    return r;
}

std::optional<PlayerRecord> parsePlayerRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    PlayerRecord r;
    r.id = textOf(row, "id");
    // Pairs each column name with the field it fills, so one loop reads them all. The pointers
    // lead into the local record and are used before it is returned. A new numeric column needs
    // just one more pair.
    const std::pair<const char*, std::int64_t*> numbers[] = {
        {"power", &r.power},
        {"timebase", &r.timebase},
        {"exp", &r.exp},
        {"gold", &r.gold},
        {"diamond", &r.diamond},
        {"unit", &r.unit},
        {"unitindex", &r.unitindex},
        {"pt", &r.pt},
        {"login", &r.login},
        {"logincount", &r.logincount},
        {"piece", &r.piece},
        {"piecetotal", &r.piecetotal},
        {"device", &r.device},
        {"review", &r.review},
    };
    for (const auto& [column, field] : numbers) *field = integerOf(row, "players", column, 0);
    r.ui = textOf(row, "ui");
    r.country = textOf(row, "country");
    r.ver = textOf(row, "ver");
    return r;
}

std::optional<ArenaRecord> parseArenaRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    ArenaRecord r;
    r.id = textOf(row, "id");
    r.class_ = integerOf(row, "battles", "class", 0);
    r.win = integerOf(row, "battles", "win", 0);
    r.winpt = integerOf(row, "battles", "winpt", 0);
    r.total = integerOf(row, "battles", "total", 0);
    r.battleid = textOf(row, "battleid");
    r.affirmation = integerOf(row, "battles", "affirmation", 0);
    r.interval = integerOf(row, "battles", "interval", 0);
    return r;
}

std::optional<PartyRecord> parsePartyRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    PartyRecord r;
    r.id = textOf(row, "id");
    r.data1 = textOf(row, "data1");
    r.data2 = textOf(row, "data2");
    r.data3 = textOf(row, "data3");
    return r;
}

std::optional<QuestRecord> parseQuestRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    // Filled by position: the order of these values must stay that of the record's members. As all
    // four are texts, the compiler would not notice two that were swapped.
    return QuestRecord{textOf(row, "id"), textOf(row, "mid"), textOf(row, "area"),
                       textOf(row, "data")};
}

std::optional<UnitRecord> parseUnitRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    UnitRecord r;
    r.id = integerOf(row, "units", "id", 0);
    r.mid = integerOf(row, "units", "mid", 0);
    r.index = integerOf(row, "units", "index", 0);
    r.no = integerOf(row, "units", "no", 0);
    // The level falls back to the record's own initial value, the other columns to 0.
    r.lv = integerOf(row, "units", "lv", r.lv);
    r.exp = integerOf(row, "units", "exp", 0);
    r.limit = integerOf(row, "units", "limit", 0);
    return r;
}

std::optional<BookRecord> parseBookRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    return BookRecord{integerOf(row, "books", "id", 0), integerOf(row, "books", "mid", 0),
                      integerOf(row, "books", "no", 0)};
}

std::optional<AreaRecord> parseAreaRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    AreaRecord r;
    r.id = textOf(row, "id");
    r.data = textOf(row, "data");
    // Assigned only when the column exists, so a missing condition keeps the record's initial
    // value while a null one becomes the empty text.
    if (const auto it = row.find("condition"); it != row.end()) r.condition = textOf(*it);
    r.advflag = integerOf(row, "stageMasters", "advflag", 0);

    const auto dataColumn = row.find("data");
    const auto data = dataColumn == row.end() ? std::nullopt : objectOf(*dataColumn);
    // The area is still returned, with the fields read so far, so stageMastersFromRows can list it
    // even when its data cannot be read.
    if (!data) {
        platform::Log::get().once(platform::LogLevel::Warn, "area-data:" + r.id,
                                  "the data of area " + r.id + " is not a JSON object");
        return r;
    }
    // The stage list is kept as raw JSON, and only when it is an array; otherwise the field keeps
    // its initial value.
    if (const auto it = data->find("stage"); it != data->end() && it->is_array()) r.stage = *it;
    r.view = textOf(*data, "view");
    r.img = textOf(*data, "img");
    r.block = textOf(*data, "block");
    // Unlike integerOf, this keeps the fraction and has no fallback: a missing, null or
    // non-numeric value leaves the field unset, without a log line. A zoom of 1.5 or "1.5" gives
    // 1.5.
    auto optionalNumber = [&data](const char* key) -> std::optional<double> {
        const auto it = data->find(key);
        if (it == data->end() || it->is_null()) return std::nullopt;
        return numberOf(*it);
    };
    r.zoomX = optionalNumber("zoomX");
    r.zoomY = optionalNumber("zoomY");
    // The raid number is used as a whole one, so a fraction is dropped, and a value too large for
    // 64 bits leaves it unset.
    if (const auto raid = optionalNumber("raidId")) r.raidId = wholeOf(*raid);
    return r;
}

std::optional<MailRecord> parseMailRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    MailRecord r;
    r.id = integerOf(row, "mails", "id", 0);
    r.mid = integerOf(row, "mails", "mid", 0);
    r.writer = integerOf(row, "mails", "writer", 0);
    r.title = textOf(row, "title");
    r.data = textOf(row, "data");
    r.gift = textOf(row, "gift");
    r.open = integerOf(row, "mails", "open", 0);
    r.created = integerOf(row, "mails", "created", 0);
    return r;
}

// The rows are reported under "newsOpen" in the log; as in parseQuestRecord, the values go in by
// position.
std::optional<MailOpenRecord> parseMailOpenRecord(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    return MailOpenRecord{integerOf(row, "newsOpen", "id", 0), integerOf(row, "newsOpen", "mid", 0),
                          integerOf(row, "newsOpen", "mailsid", 0),
                          integerOf(row, "newsOpen", "flag", 0)};
}

PartyList partiesFromRecord(const PartyRecord& record, int partyMax) {
    std::vector<PartySlots> parties;
    // The record has three party columns. For a higher number data returns the empty text, so with
    // a partyMax of 5 parties 4 and 5 are made with default slots. The list thus always has
    // partyMax entries, or none when partyMax is below 1.
    for (int n = 1; n <= partyMax; ++n) parties.push_back(PartySlots::fromText(record.data(n)));
    return PartyList(std::move(parties));
}

std::map<std::string, UnitRecord> unitsFromRows(const Json& rows) {
    std::map<std::string, UnitRecord> units;
    for (auto& u : parseRows<UnitRecord>(rows, parseUnitRecord)) {
        // Keyed by the unit's index as text, not by its row id. When two rows share an index the
        // later one wins, and a row without a usable index lands under "0".
        units[std::to_string(u.index)] = u;
    }
    return units;
}

std::map<std::string, int> booksFromRows(const Json& rows) {
    std::map<std::string, int> books;
    for (const auto& b : parseRows<BookRecord>(rows, parseBookRecord)) {
        // Serves as a set of the numbers present: the value is always 1, and repeated rows for a
        // number leave a single entry.
        books[std::to_string(b.no)] = 1;
    }
    return books;
}

std::map<std::string, QuestRecord> questsFromRows(const Json& rows) {
    std::map<std::string, QuestRecord> quests;
    for (auto& q : parseRows<QuestRecord>(rows, parseQuestRecord)) {
        // The key is copied out before the record is moved into the map. A later row for the same
        // area replaces the earlier one.
        std::string area = q.area;
        quests[area] = std::move(q);
    }
    return quests;
}

StageMasters stageMastersFromRows(const Json& rows) {
    StageMasters masters;
    for (auto& area : parseRows<AreaRecord>(rows, parseAreaRecord)) {
        // The id is kept as text in the record but used as a number here, so areas sort by value,
        // 9 before 10. A row whose id is no number can't be filed and is skipped, while the rest
        // of the list goes on.
        const auto number = platform::textToNumber(area.id);
        const auto id = number ? wholeOf(*number) : std::nullopt;
        if (!id) {
            platform::Log::get().once(platform::LogLevel::Warn, "area-id:" + area.id,
                                      "an area row has no numeric id: " + area.id);
            continue;
        }
        // The outer key is the quest kind, the inner one the area id; both levels are created on
        // first use, so a kind without areas has no entry.
        masters[areaQuestKind(*id)][*id] = std::move(area);
    }
    return masters;
}

// Sorts areas by id range alone: 999 gives 1, 1000 and 1999 give 2, and 2000 gives 3. Zero and
// negative ids fall into kind 1, and there is no upper limit on kind 3.
int areaQuestKind(std::int64_t areaId) {
    if (areaId < 1000) return 1;
    if (areaId < 2000) return 2;
    return 3;
}

}  // namespace game
