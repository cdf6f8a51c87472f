#pragma once

// The sort-choice dialog of the unit lists: one tile per sort key, three to a row, and OK.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace game {

class Game;

inline constexpr double kSortTileX[3] = {85, 160, 235};
inline constexpr double kSortTileTop = 120;
inline constexpr double kSortTileRowStep = 40;
inline constexpr platform::Color kSortTileGrey{150, 150, 150, 255};

// Shows the dialog in `group`: a tile per key (its label "image/home/sort_" + key + ".png"),
// the one at `current` (from 1) shown normally, the others greyed; a tap chooses a tile. OK
// calls onOk with the chosen position (`current` when no tile was tapped). The dialog does
// not remove itself: onOk empties the group. `sortKeys` are the `case` keys of the sort types.
void sortButton(Game& game, const std::shared_ptr<platform::Group>& group,
                const std::vector<std::string>& sortKeys, int current,
                std::function<void(int position)> onOk);

}  // namespace game
