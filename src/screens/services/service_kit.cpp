/*
 * Packs one text, its buttons and a guide picture into a one-page message for makeMessage; empty
 * buttons or navi leave their field unset.
 */
#include "screens/services/service_kit.h"

#include <utility>

#include "core/image_load.h"
#include "core/view.h"

namespace game {

void say(View& view, std::string text, std::vector<MessageImage> buttons, std::string navi) {
    MessageContent content;
    content.souce = {std::move(text)};
    if (!navi.empty()) content.navi = {std::move(navi)};
    if (!buttons.empty()) content.souceImage = {std::move(buttons)};
    makeMessage(view, std::move(content));
}

}  // namespace game
