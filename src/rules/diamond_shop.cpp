#include "rules/diamond_shop.h"

#include <string>
#include <utility>

#include "core/message_window.h"
#include "core/text_data.h"

namespace game {

void inappMenu(View& view, std::shared_ptr<platform::Group> parent,
               std::function<void()> onBought) {
    (void)parent;
    (void)onBought;
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.props = {{"x", 160}, {"y", 320}};
    ok.tapFunc = [] {};
    MessageContent content;
    content.souce = {getTextData(72)};
    content.souceImage = {{std::move(ok)}};
    makeMessage(view, std::move(content));
}

}  // namespace game
