/*
 * Starts a listed story scene, built from the game's state, on the current view, or gives the
 * reason it cannot.
 */
#include "app/built_in_scene.h"

#include <algorithm>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "rules/adv_data.h"

namespace game::app {

bool playBuiltInScene(Game& game, const std::string& key, std::string& why) {
    const auto& keys = advDataKeys();
    // Checked first, so getAdvData is asked for listed keys alone.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        why = "no built-in scene is called \"" + key + "\"";
        return false;
    }
    View* view = game.gm().nowView();
    if (!view) {
        why = "no view is current yet";
        return false;
    }
    makeADV(*view, getAdvData(key, game.state));
    return true;
}

}  // namespace game::app
