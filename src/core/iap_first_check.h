#pragma once

#include <functional>

namespace game {

class View;

// The consent questions the diamond shop asks each time it opens until the
// player has consented once ("OK" in the local file "paymentCheck" + n). In
// the "ausp" store build the shop is closed: a notice, then the title. The
// first question answered with its first button hides the loading overlay
// and calls onDecline; otherwise the shop stays open.
void iapFirstCheck(View& view, int n = 1, std::function<void()> onDecline = nullptr);

}  // namespace game
