/*
 * Works out game numbers from the values passed in and returns the results, leaving any saving to
 * the caller. Sums that could overflow go through saturatingAdd, so extreme input stops at a
 * 64-bit limit before a cap or floor is applied. The adders return the bounded value with either a
 * save flag or a running total. Text reaches the number rules through wholeText, which accepts one
 * whole number and nothing else.
 */
#include "rules/rule_formulas.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/server_rows.h"
#include "core/text_utils.h"

namespace game {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? kInt64Max : kInt64Min;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Integer division truncates toward zero, so an inexact quotient of mixed signs is one too
    // high: -1 / 3 gives 0 and becomes -1. b must not be 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// class x 2^wins, held at the 64-bit limits when it does not fit.
std::int64_t timesPowerOfTwo(std::int64_t arenaClass, std::int64_t wins) {
    std::int64_t value = arenaClass;
    // Doubling never changes 0, and any other class overflows within 64 rounds, so a huge wins
    // cannot make this loop long.
    for (std::int64_t i = 0; i < wins && value != 0; ++i) {
        if (__builtin_mul_overflow(value, 2, &value)) return arenaClass > 0 ? kInt64Max : kInt64Min;
    }
    return value;
}

std::optional<std::int64_t> wholeText(std::string_view text) {
    text = trimmed(text);
    std::int64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    // from_chars stops at the first character it cannot use, so ptr must have reached the end: 12x
    // is refused. A number too large for 64 bits is refused through ec.
    if (text.empty() || ec != std::errc{} || ptr != last) return std::nullopt;
    return value;
}

RunningCount addedRunning(RunningCount count, std::int64_t delta, std::int64_t cap) {
    // The total takes the full gain even when the value stops at the cap: with cap 99999999, value
    // 99999990 and delta 20 end at 99999999 while total rises by 20. A loss lowers value alone,
    // with no floor at 0.
    count.value = std::min(saturatingAdd(count.value, delta), cap);
    if (delta > 0) count.total = saturatingAdd(count.total, delta);
    return count;
}

}  // namespace

std::int64_t getPower(std::int64_t lv) {
    return std::min<std::int64_t>(saturatingAdd(19, lv), 100);
}

std::int64_t getCost(std::int64_t lv) {
    // floor(20 lv / 30) is floor(2 lv / 3); from level 38 the cap holds anyway.
    const std::int64_t level = std::clamp<std::int64_t>(lv, kInt64Min / 4, 38);
    // Level 37 gives 25 + 24 = 49 and level 38 gives 25 + 25 = 50. The lower clamp above keeps 2 *
    // level from overflowing.
    return std::min<std::int64_t>(25 + floorDiv(2 * level, 3), 50);
}

std::int64_t getFriendMax(std::int64_t lv) {
    return std::min<std::int64_t>(saturatingAdd(20, floorDiv(lv, 3)), 50);
}

std::int64_t getMaxPt() {
    return kPtMax;
}

std::int64_t getWinpt(std::int64_t wins, std::int64_t arenaClass) {
    if (wins <= 0) return arenaClass;
    return timesPowerOfTwo(arenaClass, wins);
}

std::int64_t getTmpWinpt(std::int64_t wins, std::int64_t arenaClass) {
    if (wins < 1) return 0;
    const std::int64_t all = timesPowerOfTwo(arenaClass, wins);
    // A result held at a limit is returned as it is, since taking the class off would turn it into
    // an arbitrary number. Otherwise class 5 after 3 wins gives 40 - 5 = 35.
    if (all == kInt64Max || all == kInt64Min) return all;
    return all - arenaClass;
}

int getQuestType(std::int64_t areaId) {
    return areaQuestKind(areaId);
}

int getQuestType(std::string_view areaId) {
    return getQuestType(wholeText(areaId).value_or(0));
}

AdderResult addedGold(std::int64_t gold, std::int64_t delta) {
    return {std::clamp<std::int64_t>(saturatingAdd(gold, delta), 0, kGoldMax), delta != 0};
}

AdderResult addedDiamond(std::int64_t diamond, std::int64_t delta) {
    return {std::clamp<std::int64_t>(saturatingAdd(diamond, delta), 0, kDiamondMax), delta != 0};
}

AdderResult addedPt(std::int64_t pt, std::int64_t delta) {
    return {std::min(saturatingAdd(pt, delta), kPtMax), delta != 0};
}

RunningCount addedPiece(RunningCount piece, std::int64_t delta) {
    return addedRunning(piece, delta, kPieceMax);
}

RunningCount addedWinpt(RunningCount winpt, std::int64_t delta) {
    return addedRunning(winpt, delta, kWinptMax);
}

AdderResult classUpValue(std::int64_t arenaClass, std::int64_t delta) {
    if (arenaClass >= kClassMax) return {kClassMax, false};
    // Kept at the cap by the sum too, so a large step cannot store a class above it.
    return {std::min(saturatingAdd(arenaClass, delta), kClassMax), true};
}

RaidTimeDecision checkRaidTimeDecision(std::optional<std::int64_t> serverTime,
                                       std::int64_t timeMaster, std::optional<std::int64_t> start,
                                       std::optional<std::int64_t> end) {
    // The test is one-sided: with server time 1000, a timeMaster of 1060 fails and 1059 passes,
    // while one behind the server passes and is replaced by the server's time.
    if (!serverTime || *serverTime == 0 ||
        saturatingAdd(timeMaster, -*serverTime) >= kMaxClockLeadSeconds) {
        return {true, timeMaster, false};
    }
    const std::int64_t now = *serverTime;
    // A bound that is not a number closes the window rather than guessing one.
    const bool open = start && end && *start <= now && now <= *end;
    return {false, now, open};
}

std::optional<std::int64_t> raidTimeBound(std::string_view text) {
    return wholeText(text);
}

}  // namespace game
