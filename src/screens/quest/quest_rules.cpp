/*
 * Decides from stored JSON and quest rows what may be shown or started, without drawing or
 * changing game state. An area's condition text becomes a window that is open or closed, with the
 * seconds left where an end applies. The comma-separated star counts of a quest row feed both the
 * marks of an area and the lock check of a stage. Unusable conditions close their area and unknown
 * locks stay locked, and both are logged.
 */
#include "screens/quest/quest_rules.h"

#include <algorithm>
#include <array>

#include "core/rows/row_descriptor.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/log.h"
#include "rules/rule_formulas.h"
#include "screens/quest/quest_kit.h"

namespace game {

namespace {

using quest::truthy;

constexpr std::int64_t kDay = 86400;

std::optional<std::int64_t> numberOf(const platform::Json& v) {
    return rowWhole(v);
}

// The condition text is part of the key, so each distinct bad condition gets its own warning,
// however often it is checked.
void badCondition(std::string_view condition, std::string_view why) {
    platform::Log::get().once(
        platform::LogLevel::Warn, "quest:condition:" + std::string(condition),
        "quest: area condition " + std::string(why) + ", area closed: " + std::string(condition));
}

// The end of the current date: its 23:59:59 plus one second.
std::int64_t endOfDay(const platform::Calendar& calendar, std::int64_t now) {
    return mkTime(calendar, now, {}, {}, {}, 23, 59, 59) + 1;
}

// "h-m-s" or "y-m-d-h-m-s" as a time of the calendar; nothing when a part is not a number.
std::optional<std::int64_t> timeOf(const platform::Calendar& calendar, std::int64_t now,
                                   const platform::Json& text, bool withDate) {
    if (!text.is_string()) return std::nullopt;
    const auto parts = split(text.get<std::string>(), "-");
    const std::size_t want = withDate ? 6 : 3;
    // An exact count is required, so a date with its time left off is refused rather than filled
    // in.
    if (parts.size() != want) return std::nullopt;
    std::array<TimePart, 6> p;
    for (std::size_t i = 0; i < want; ++i) {
        p[i] = TimePart(parts[i]);
        if (!p[i].value()) return std::nullopt;
    }
    if (withDate) return mkTime(calendar, now, p[0], p[1], p[2], p[3], p[4], p[5]);
    // The empty date parts stand for the current date, so a time alone falls on today.
    return mkTime(calendar, now, {}, {}, {}, p[0], p[1], p[2]);
}

// Today's entry is either an object with a start and end time, or a plain set value that opens the
// whole day. Keys are one less than the calendar's weekday number, in step with the modulo 7
// below.
AreaWindow wdayWindow(std::string_view condition, const platform::Json& wday,
                      const platform::Calendar& calendar, std::int64_t now) {
    auto listed = [&](int d) {
        const std::string key = std::to_string(d);
        return wday.is_object() && wday.contains(key) && truthy(wday[key]);
    };
    const int today = calendar.toLocal(now).wday - 1;
    if (!listed(today)) return {};
    const platform::Json& value = wday[std::to_string(today)];
    if (value.is_object()) {
        const auto start = timeOf(calendar, now, value.value("startTime", platform::Json()), false);
        const auto end = timeOf(calendar, now, value.value("endTime", platform::Json()), false);
        if (!start || !end) {
            badCondition(condition, "has a time that is not numbers");
            return {};
        }
        // Both ends are inclusive: at the end second itself the area is still open with 0 seconds
        // remaining.
        if (*start > 0 && *end > 0 && *start <= now && now <= *end) return {true, *end - now};
        return {};
    }
    // Counts the listed days that follow today without a gap, wrapping after 6. With today 5 and
    // days 5, 6 and 0 listed, count is 2 and the area closes two days after tonight's midnight. It
    // reaches 7 only by coming round to today again, when every weekday is listed and no end
    // applies.
    int count = 0;
    for (int d = (today + 1) % 7; count < 7 && listed(d); d = (d + 1) % 7) ++count;
    if (count >= 7) return {true, std::nullopt};
    return {true, endOfDay(calendar, now) + count * kDay - now};
}

}  // namespace

bool charaNoCheck(const platform::Json& list, std::int64_t no) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [no](const platform::Json& e) {
        const auto n = numberOf(e);
        return n && *n == no;
    });
}

// The first key present among wday, startDay, day and chara decides alone, and the others are then
// ignored. A condition with none of them stays closed.
AreaWindow stageViewCheck(std::string_view condition, const platform::Calendar& calendar,
                          std::int64_t now, const std::vector<std::int64_t>& partyChara) {
    const auto decoded = platform::parseJson(condition);
    if (!decoded || !decoded->is_object()) {
        badCondition(condition, "is not a JSON object");
        return {};
    }
    const platform::Json& c = *decoded;
    if (c.contains("wday")) return wdayWindow(condition, c["wday"], calendar, now);
    if (c.contains("startDay")) {
        const auto start = timeOf(calendar, now, c["startDay"], true);
        // A missing endDay becomes null, which timeOf refuses, so a period without an end is
        // logged and closed.
        const auto end = timeOf(calendar, now, c.value("endDay", platform::Json()), true);
        if (!start || !end) {
            badCondition(condition, "has a day that is not numbers");
            return {};
        }
        if (*start <= now && now <= *end) return {true, *end - now};
        return {};
    }
    if (c.contains("day")) {
        const platform::Json& day = c["day"];
        auto held = [&](int d) {
            const std::string key = std::to_string(d);
            return day.is_object() && day.contains(key) && truthy(day[key]);
        };
        const int today = calendar.toLocal(now).day;
        if (!held(today)) return {};
        // Extends the end over consecutive listed dates: on the 10th with 10, 11 and 12 listed,
        // count is 2 and the area closes when the 12th ends.
        int count = 0;
        while (held(today + count + 1)) ++count;
        return {true, endOfDay(calendar, now) + count * kDay - now};
    }
    if (c.contains("chara")) {
        const platform::Json& groups = c["chara"];
        if (!groups.is_array() || groups.empty()) return {};
        // Starts at the number of groups and drops by one for each party character found in a
        // group. Several characters can match one group and take it below zero, hence the test for
        // zero or less.
        auto count = static_cast<std::int64_t>(groups.size());
        for (const auto& group : groups)
            for (std::int64_t no : partyChara)
                if (charaNoCheck(group, no)) --count;
        return {count <= 0, std::nullopt};
    }
    return {};
}

// The entry at index i belongs to stage i + 1, and the number of entries is the number of cleared
// stages. Text that is no number therefore becomes 0 instead of being dropped: "3,x,2" gives 3, 0,
// 2.
std::vector<int> questEntries(std::string_view data) {
    std::vector<int> out;
    if (data.empty()) return out;
    for (const auto& piece : split(data, ",")) {
        const auto n = platform::textToNumber(piece);
        out.push_back(n ? static_cast<int>(*n) : 0);
    }
    return out;
}

// With 2 entries and 5 stages the result is 3, 2, 1; with all 5 cleared it is 5 down to 1, as no
// sixth stage exists.
std::vector<int> shownStages(std::size_t entries, std::size_t stageCount) {
    std::vector<int> out;
    for (auto i = static_cast<int>(stageCount); i >= 1; --i)
        if (static_cast<std::size_t>(i) <= entries || static_cast<std::size_t>(i) == entries + 1)
            out.push_back(i);
    return out;
}

AreaMarks areaMarks(const QuestRecord* quest, std::size_t stageCount) {
    AreaMarks m;
    if (!quest || quest->data.empty()) {
        m.isNew = true;
        return m;
    }
    const auto entries = questEntries(quest->data);
    m.clear = entries.size() == stageCount;
    // Three stages with "3,3,2" are clear but not starred, since every entry must reach 3.
    m.star = m.clear && std::all_of(entries.begin(), entries.end(), [](int e) { return e >= 3; });
    return m;
}

// The lock is checked before the levels, and the first failure is the one reported.
std::string stageCheckMessage(const platform::Json& entry, const platform::Json* condition,
                              const StageMasters& masters,
                              const std::map<std::string, QuestRecord>& quests,
                              const std::vector<PartyUnit>& party, std::string_view lang) {
    if (entry.contains("lock")) {
        const auto lock = numberOf(entry["lock"]);
        const AreaRecord* area = nullptr;
        if (lock) {
            // Areas are stored by quest type first, so the type is derived from the area number
            // before the area is looked up.
            const auto kind = masters.find(getQuestType(*lock));
            if (kind != masters.end()) {
                const auto a = kind->second.find(*lock);
                if (a != kind->second.end()) area = &a->second;
            }
        }
        bool met = false;
        if (area) {
            const auto q = quests.find(std::to_string(*lock));
            // The locking area must have at least as many entries as it has stages; a missing or
            // empty quest row leaves the lock in place.
            met = q != quests.end() && !q->second.data.empty() &&
                  questEntries(q->second.data).size() >= area->stage.size();
        } else {
            platform::Log::get().once(
                platform::LogLevel::Warn, "quest:lock:" + platform::dumpJson(entry["lock"]),
                "quest: a stage lock names an unknown area " + platform::dumpJson(entry["lock"]));
        }
        if (!met) {
            const std::string name =
                area ? area->view
                     : (lock ? std::to_string(*lock) : platform::dumpJson(entry["lock"]));
            return getTextData("quest.needArea", lang, {name});
        }
    }
    const auto need = entry.contains("lv") ? numberOf(entry["lv"]) : std::nullopt;
    // The level applies to the characters the area's condition names, so without such groups there
    // is nothing to check.
    if (!need || !condition || !condition->is_object() || !condition->contains("chara")) return "";
    const platform::Json& groups = (*condition)["chara"];
    if (!groups.is_array() || groups.empty()) return "";
    // Same countdown as in stageViewCheck, but only units of the needed level lower it. With two
    // groups, a need of 30 and matching units at 35 and 20, count ends at 1 and the message names
    // the second unit.
    auto count = static_cast<std::int64_t>(groups.size());
    std::vector<std::string> low;
    for (const auto& group : groups)
        for (const auto& u : party) {
            if (!charaNoCheck(group, u.no)) continue;
            if (u.lv >= *need)
                --count;
            else
                low.push_back(u.name);
        }
    if (count <= 0) return "";
    std::string message = getTextData("quest.needLevel", lang, {std::to_string(*need)});
    for (const auto& name : low) message += "\n[" + name + "]";
    return message;
}

platform::Json helperRows(const platform::Json& candidates, const platform::Json& guest,
                          const std::string& guestName) {
    platform::Json rows = platform::Json::array();
    if (guest.is_object()) {
        // The id 0 marks this row as the guest for candidateId and helperPoints.
        rows.push_back({{"leaderno", numberOf(guest.value("no", platform::Json())).value_or(0)},
                        {"leaderlv", numberOf(guest.value("lv", platform::Json())).value_or(1)},
                        {"id", 0},
                        {"name", guestName}});
    }
    if (candidates.is_array())
        for (const auto& c : candidates) {
            // The guest counts towards the limit, leaving room for 49 candidates.
            if (rows.size() >= kHelperRowsMax) break;
            rows.push_back(c);
        }
    return rows;
}

std::int64_t candidateId(const platform::Json& candidate) {
    if (!candidate.is_object() || !candidate.contains("id")) return 0;
    // An id that cannot be read as a number also gives 0, so such a row earns no points.
    return numberOf(candidate["id"]).value_or(0);
}

std::optional<int> helperPoints(const platform::Json& candidate, bool isFriend,
                                const std::map<std::string, bool>& helperLog) {
    const std::int64_t id = candidateId(candidate);
    if (id == 0 || helperLog.count(std::to_string(id))) return std::nullopt;
    return isFriend ? 10 : 5;
}

}  // namespace game
