#include "screens/title/title_screens.h"

#include "core/game.h"
#include "screens/title/mode_logo.h"
#include "screens/title/mode_title_message.h"

namespace game {

void registerTitleScreens(Game& game) {
    game.registerView(ModeLogo::kName, [](Game& g) { return std::make_unique<ModeLogo>(g); });
    game.registerView(ModeTitleMessage::kName,
                      [](Game& g) { return std::make_unique<ModeTitleMessage>(g); });
}

}  // namespace game
