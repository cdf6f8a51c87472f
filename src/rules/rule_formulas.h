#pragma once

// The level-based limits, the arena's win points, the quest kind of an area, the bounds the
// currency and counter adders keep, and the score-battle clock check, as plain computations.

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

inline constexpr std::int64_t kGoldMax = 9999999;
inline constexpr std::int64_t kDiamondMax = 9999999;
inline constexpr std::int64_t kPtMax = 100000;
inline constexpr std::int64_t kPieceMax = 99999999;
inline constexpr std::int64_t kWinptMax = 99999999;
inline constexpr std::int64_t kClassMax = 100;

// Stamina maximum: 19 + lv, at most 100.
std::int64_t getPower(std::int64_t lv);
// Party cost limit: 25 + floor(20 lv / 30), at most 50.
std::int64_t getCost(std::int64_t lv);
// Friend limit: 20 + floor(lv / 3), at most 50.
std::int64_t getFriendMax(std::int64_t lv);
// The friend-point cap.
std::int64_t getMaxPt();

// What the next arena win is worth after `wins` wins of the streak: class x 2^wins (class for no
// win). Results beyond 64 bits stay at the largest value.
std::int64_t getWinpt(std::int64_t wins, std::int64_t arenaClass);
// The provisional points of a streak of `wins` wins: class x (2^wins - 1); 0 below one win.
std::int64_t getTmpWinpt(std::int64_t wins, std::int64_t arenaClass);

// 1 main (below 1000), 2 event (below 2000), 3 sub quests. Text that is not a whole number reads
// as 0.
int getQuestType(std::int64_t areaId);
int getQuestType(std::string_view areaId);

// A currency after an adder's change. `save` is false for a delta of 0: nothing is saved and the
// callback is not called; any other delta saves the clamped value, even one that did not move.
struct AdderResult {
    std::int64_t value = 0;
    bool save = false;
    bool operator==(const AdderResult&) const = default;
};
AdderResult addedGold(std::int64_t gold, std::int64_t delta);        // 0 .. kGoldMax
AdderResult addedDiamond(std::int64_t diamond, std::int64_t delta);  // 0 .. kDiamondMax
AdderResult addedPt(std::int64_t pt, std::int64_t delta);            // .. kPtMax, no lower bound

// A counter with the running sum of all it ever gained (`piece` and `piecetotal`, `winpt` and
// `total`): the counter is capped, the sum grows only by gains and has no cap.
struct RunningCount {
    std::int64_t value = 0;
    std::int64_t total = 0;
    bool operator==(const RunningCount&) const = default;
};
RunningCount addedPiece(RunningCount piece, std::int64_t delta);
RunningCount addedWinpt(RunningCount winpt, std::int64_t delta);

// The arena class after a change: at 100 or above it becomes 100 and nothing is saved, whatever
// the delta; below, the sum (at most 100) is saved.
AdderResult classUpValue(std::int64_t arenaClass, std::int64_t delta);

// The score battle's time window against the server's clock. `serverTime` is the clock the
// server answered (nothing for a transport error, a reply that is not a number, or 0).
inline constexpr std::int64_t kMaxClockLeadSeconds = 60;
struct RaidTimeDecision {
    bool networkError = false;  // the network alert; nothing else changes
    std::int64_t timeMaster = 0;
    bool open = false;  // start <= time <= end
    bool operator==(const RaidTimeDecision&) const = default;
};
RaidTimeDecision checkRaidTimeDecision(std::optional<std::int64_t> serverTime,
                                       std::int64_t timeMaster, std::optional<std::int64_t> start,
                                       std::optional<std::int64_t> end);
// A window bound as a row gives it: decimal text; nothing for any other text.
std::optional<std::int64_t> raidTimeBound(std::string_view text);

}  // namespace game
