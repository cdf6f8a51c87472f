#pragma once

// The rules of the quest screen that need no drawing: when an event or sub area is shown, which
// stages an area lists, the marks of an area row, the lock and level checks of a stage, and the
// helper candidates' list.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/server_rows.h"
#include "platform/clock.h"
#include "platform/json.h"

namespace game {

// True when some element of list, read as a number, equals no.
bool charaNoCheck(const platform::Json& list, std::int64_t no);

struct AreaWindow {
    bool open = false;
    std::optional<std::int64_t> remaining;  // seconds until it closes; nothing: no end applies
    bool operator==(const AreaWindow&) const = default;
};

// Whether the area's condition (JSON text) lets it be shown at `now`, read on the calendar of
// the game's zone; partyChara holds the character of each occupied slot of the party in use.
// A condition that is not JSON, or times not made of numbers, close the area.
AreaWindow stageViewCheck(std::string_view condition, const platform::Calendar& calendar,
                          std::int64_t now, const std::vector<std::int64_t>& partyChara);

// The star counts of a quest row's `data` ("" for none).
std::vector<int> questEntries(std::string_view data);

// The stage numbers the stage list shows, top row first: every cleared stage and the next one.
std::vector<int> shownStages(std::size_t entries, std::size_t stageCount);

struct AreaMarks {
    bool isNew = false, clear = false, star = false;
    bool operator==(const AreaMarks&) const = default;
};
// quest: the area's row of QUESTS, or nothing.
AreaMarks areaMarks(const QuestRecord* quest, std::size_t stageCount);

// The area a lock names and the stage's checks. Empty when the stage may be played, else the
// message to show.
struct PartyUnit {
    std::int64_t no = 0, lv = 1;
    std::string name;
};
std::string stageCheckMessage(const platform::Json& entry, const platform::Json* condition,
                              const StageMasters& masters,
                              const std::map<std::string, QuestRecord>& quests,
                              const std::vector<PartyUnit>& party, std::string_view lang = "ja");

// The rows the helper list draws: the stage's guest first (when it has one), then the
// candidates; at most 50.
inline constexpr std::size_t kHelperRowsMax = 50;
platform::Json helperRows(const platform::Json& candidates, const platform::Json& guest,
                          const std::string& guestName);

// Friend points a candidate earns: 10 for a friend, 5 for another player, nothing for a guest or
// a player already in the log.
std::optional<int> helperPoints(const platform::Json& candidate, bool isFriend,
                                const std::map<std::string, bool>& helperLog);

// The id of a candidate as a number; 0 for a guest.
std::int64_t candidateId(const platform::Json& candidate);

}  // namespace game
