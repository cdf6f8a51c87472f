/*
 * Binds a view to its game and scene manager, and answers the ViewContext calls by forwarding to
 * those two.
 */
#include "core/view.h"

#include "core/game.h"
#include "core/scene_manager.h"

namespace game {

View::View(Game& g) : game(g), gm(g.gm()), visit_(g.platform) {}
View::~View() = default;

AlertPresenter& View::alerts() {
    return game.alertPresenter;
}

ViewNavigator& View::navigator() {
    return gm.navigator();
}

AlertHold& View::ALERT() {
    return game.ui.ALERT;
}

}  // namespace game
