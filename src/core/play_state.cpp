/*
 * Turns the shared play state into one JSON object without changing it. Rows go through rowToJson,
 * whether alone, in a map or in a list, and the optionalJson templates decide how an absent member
 * looks. An absent optional comes out as null while an empty container stays an empty object or
 * array, so a reader can tell the two apart.
 */
#include "core/play_state.h"

namespace game {

namespace {

using platform::Json;

// convert runs only when a value is present, so the converters playStateToJson passes need no case
// for absence.
template <typename T, typename Convert>
Json optionalJson(const std::optional<T>& value, Convert convert) {
    return value ? convert(*value) : Json(nullptr);
}

template <typename T>
Json optionalJson(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

template <typename Record>
Json rowOrNull(const std::optional<Record>& row) {
    return optionalJson(row, [](const Record& r) { return rowToJson(r); });
}

template <typename Record>
Json rowMap(const std::map<std::string, Record>& rows) {
    Json out = Json::object();
    for (const auto& [key, r] : rows) out[key] = rowToJson(r);
    return out;
}

Json rowList(const std::vector<MailRecord>& rows) {
    Json out = Json::array();
    for (const auto& r : rows) out.push_back(rowToJson(r));
    return out;
}

Json partiesJson(const PartyList& parties) {
    Json out = Json::array();
    // Parties are numbered from 1: with three of them n runs 1, 2, 3. Each number in that range
    // must yield a party, since the result is dereferenced at once.
    for (int n = 1; n <= parties.size(); ++n) out.push_back(parties.party(n)->join());
    return out;
}

Json areaIds(const StageMasters& masters) {
    Json out = Json::object();
    for (const auto& [kind, areas] : masters) {
        Json ids = Json::array();
        for (const auto& entry : areas) ids.push_back(entry.first);
        // JSON keys are text, so the kind is converted: kind 2 with two areas becomes the key "2"
        // holding an array of those two ids.
        out[std::to_string(kind)] = std::move(ids);
    }
    return out;
}

}  // namespace

Json playStateToJson(const PlayState& s) {
    return Json{
        {"AID", s.AID},
        {"TimeMaster", s.TimeMaster},
        {"LangMaster", s.LangMaster},
        {"PARTY_MAX", s.PARTY_MAX},
        {"MASTERS", rowOrNull(s.MASTERS)},
        {"inappMenuFlag", s.inappMenuFlag},
        {"LOCK", optionalJson(s.LOCK)},
        {"HELPERLOG", optionalJson(s.HELPERLOG)},
        {"FRIEND", optionalJson(s.FRIEND)},
        {"HELPER", optionalJson(s.HELPER)},
        {"MAILS", {{"user", rowList(s.MAILS.user)}, {"admin", rowList(s.MAILS.admin)}}},
        {"MESSAGE_NAME", s.MESSAGE_NAME},
        {"ALERTS_LOAD", s.ALERTS_LOAD},
        {"MESSAGE_LOAD", s.MESSAGE_LOAD},
        {"APPMASTERS", rowOrNull(s.APPMASTERS)},
        {"PLAYERS", rowOrNull(s.PLAYERS)},
        {"BATTLES", rowOrNull(s.BATTLES)},
        {"UNITS", rowMap(s.UNITS)},
        {"PARTY", optionalJson(s.PARTY, partiesJson)},
        {"BOOKS", s.BOOKS},
        {"QUESTS", rowMap(s.QUESTS)},
        {"STAGE_MASTERS", optionalJson(s.STAGE_MASTERS, areaIds)},
        {"NEWS_OPEN",
         optionalJson(s.NEWS_OPEN,
                      [](const std::map<std::string, MailOpenRecord>& m) { return rowMap(m); })},
        {"FRIEND_APP_QTY", optionalJson(s.FRIEND_APP_QTY)},
        {"TITLE_LOGIN", s.TITLE_LOGIN},
        {"RAIDS", rowOrNull(s.RAIDS)},
    };
}

}  // namespace game
