#pragma once

// A one-button alert of the other menu's screens, held in ALERT while it is up.

#include <functional>
#include <string>

namespace game {

class View;

// Shows the alert; its button clears ALERT and then calls `after`, unless the screen was left.
void etcAlert(View& view, const std::string& title, const std::string& message,
              const std::string& button, std::function<void()> after);

}  // namespace game
