#pragma once

// The sort orders of the unit lists, their labels, and the value badge a list shows on each unit
// token for the orders by hit points, attack and speed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/server_rows.h"
#include "platform/types.h"

namespace game {

struct SortType {
    std::string name;   // the label
    std::string case_;  // the key (`case`); also names the art "image/home/sort_<key>.png"
    bool operator==(const SortType&) const = default;
};

// The 18 keys. The unit screens store a choice as its position in this list (from 1), so the
// order is a stored format.
std::vector<SortType> getSortType();

// Protected units: unit index as text -> true.
using LockMarks = std::map<std::string, bool>;

// Sorts the units in place by the key; false (and the list unchanged) for a key that is not one
// of the 18. Ties on the value go by character number; several units of one character with one
// value keep their order.
bool sortFunc(std::vector<UnitRecord>& units, std::string_view key, const LockMarks& lock = {});

// The badge of the orders by hit points, attack and speed: the value of unit `index` of `units`;
// nothing for any other key or a unit that is not there.
std::optional<int> sortAddView(const std::map<std::string, UnitRecord>& units, std::string_view key,
                               std::int64_t index);

// How the list draws a badge: centred in the number font, tinted.
struct SortBadgeStyle {
    std::string_view font = "lv_";
    double spacing = 6;
    double scale = 0.4;
    platform::Color tint{255, 200, 200, 255};
};
inline constexpr SortBadgeStyle kSortBadgeStyle{};

}  // namespace game
