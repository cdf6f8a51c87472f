#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/view_context.h"

namespace game {

// An alert held in ALERT whose answer clears ALERT, runs `beforeTitle` and
// returns to the title with the white fade (carried out after a running fade).
void alertThenTitle(ViewContext& view, const std::string& title, const std::string& message,
                    std::vector<std::string> buttons, std::function<void()> beforeTitle = {});

// The common end of a failed server call: the network alert (texts 2, 3 and
// button 25), held in ALERT; its button clears ALERT and returns to the
// title with the white fade. The loading overlay stays for the title.
void NetworkErrorMessage(ViewContext& view);

// The message of the asset download's failure alert.
std::string getServerErrorMessage(std::string_view lang = "ja");

}  // namespace game
