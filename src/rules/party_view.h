#pragma once

// The party strip: the five slots of the party in use with their units' tokens, arrows and a
// drag to switch between the parties, and the commit that saves the party chosen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/display.h"

namespace game {

class View;

inline constexpr double kPartyDragPoints = 50;
inline constexpr double kPartySlideMs = 100;

// Saves partyno with the leader of its slot 3 (leaderno, leaderlv) to the player's masters row,
// but only when the party in use differs from the one shown when the first strip was drawn since
// the last save. Callers keep it and call it from final.
using PartyCommit = std::function<void()>;

// Draws the strip at y into `group` (emptied first); a token's tap opens the unit's status card
// in `statusGroup`. partyNo is the party in use when the screen opens.
PartyCommit partyView(View& view, double y, const std::shared_ptr<platform::Group>& group,
                      const std::shared_ptr<platform::Group>& statusGroup,
                      std::optional<std::int64_t> partyNo);

// The party a switch leads to: step -1 the previous, +1 the next, wrapping within 1..partyMax.
std::int64_t switchedPartyNo(std::int64_t partyno, int step, int partyMax);

// The centre of slot 1-5: 160 x slot / 3, the leader (slot 3) in the middle.
double partySlotX(int slot);

// A drag on the strip: each move more than 50 points right of the start marks it for the
// previous party, more than 50 points left for the next; the last mark decides on release.
struct PartyDrag {
    int mark = 0;  // -1 previous, +1 next, 0 none
    void move(double x, double xStart);
};

// The position (from 1) a swipe of that mark over a list of cards leads to;
// nothing past either end.
std::optional<int> swipeTarget(int listIndex, int mark, int size);

}  // namespace game
