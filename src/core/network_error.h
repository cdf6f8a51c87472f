#pragma once

#include <string>

#include "core/view_context.h"

namespace game {

// The common end of a failed server call: the network alert (texts 2, 3 and
// button 25), held in ALERT; its button clears ALERT and returns to the
// title with the white fade. The loading overlay stays for the title.
void NetworkErrorMessage(ViewContext& view);

// The message of the asset download's failure alert.
std::string getServerErrorMessage();

}  // namespace game
