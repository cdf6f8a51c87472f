#pragma once

#include <functional>
#include <memory>

#include "platform/display.h"

namespace game {

class View;

// The diamond shop. Until its offers are sold here it shows the closed
// shop's message in a message window and never calls onBought.
void inappMenu(View& view, std::shared_ptr<platform::Group> parent, std::function<void()> onBought);

}  // namespace game
