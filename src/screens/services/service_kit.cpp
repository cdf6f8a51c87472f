#include "screens/services/service_kit.h"

#include <utility>

#include "core/image_load.h"
#include "core/view.h"

namespace game {

std::string textOf(const platform::Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return "";
    return it->is_string() ? it->get<std::string>() : platform::dumpJson(*it);
}

int numberOf(const platform::Json& row, const char* key) {
    return static_cast<int>(platform::textToNumber(textOf(row, key)).value_or(0));
}

std::shared_ptr<platform::Image> place(const DrawEnv& env, platform::Group& group,
                                       const std::string& path, double x, double y) {
    auto img = setImage(env, group, path);
    img->x = x;
    img->y = y;
    img->xScale = img->yScale = 0.5;
    return img;
}

void say(View& view, std::string text, std::vector<MessageImage> buttons, std::string navi) {
    MessageContent content;
    content.souce = {std::move(text)};
    if (!navi.empty()) content.navi = {std::move(navi)};
    if (!buttons.empty()) content.souceImage = {std::move(buttons)};
    makeMessage(view, std::move(content));
}

}  // namespace game
