#pragma once

// The two checks before a fight: the score battle's time window against the
// server's clock, and the party check.

#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

class View;

// Asks the server for its clock. A transport error, a reply that is not a
// number, a server time of 0, or a running clock 60 s or more ahead of it
// end in the network alert and `callback` is not called. Otherwise
// `TimeMaster` becomes the server's time and `callback` gets whether it lies
// within start .. end, both inclusive. The loading overlay is left as it is.
void checkRaidTime(View& view, std::int64_t start, std::int64_t end,
                   std::function<void(bool)> callback);
// Bounds as a row gives them; a bound that is not a whole number closes the window.
void checkRaidTime(View& view, std::string_view start, std::string_view end,
                   std::function<void(bool)> callback);

// Cost of the party in use against the level, then a party with no unit,
// then more units than the capacity: the first that fails shows its message
// window, whose OK opens the screen that mends it. All passing calls onReady.
void partyCheckFunc(View& view, std::function<void()> onReady);

}  // namespace game
