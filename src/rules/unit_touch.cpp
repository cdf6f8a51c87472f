/*
 * Connects a token's tap or long hold to the status card, with both listeners ending in
 * openUnitCard, which looks the unit up at that moment. The listeners keep the view by reference,
 * so it must outlive them, but the group only weakly.
 */
#include "rules/unit_touch.h"

#include "core/game.h"
#include "core/long_touch.h"
#include "platform/log.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"

namespace game {

bool openUnitCard(View& view, const std::shared_ptr<platform::Group>& group,
                  const std::string& unitIndex) {
    Game& game = view.game;
    const auto params =
        makeParams(game.platform.random(), UnitType::player, game.state.UNITS, unitIndex);
    if (!params) {
        // Logged once per index text, so repeated taps on the same token do not fill the log.
        platform::Log::get().once(platform::LogLevel::Warn, "unitCard:" + unitIndex,
                                  "status card: no unit under index " + unitIndex.substr(0, 24));
        return false;
    }
    std::weak_ptr<platform::Group> weak = group;
    makeStatusWindow(view, *params, group, StatusMode::Simple, [weak] {
        if (auto g = weak.lock()) g->removeAll();
    });
    return true;
}

void setLongTouch(View& view, const platform::ObjectPtr& obj,
                  const std::shared_ptr<platform::Group>& group, const std::string& unitIndex) {
    std::weak_ptr<platform::Group> weak = group;
    watchLongTouch(view.game, obj, [&view, weak, unitIndex] {
        auto g = weak.lock();
        if (!platform::alive(g)) return;
        // The shield is added only when a card opened; otherwise it would take a tap with nothing
        // on screen.
        if (openUnitCard(view, g, unitIndex)) addLongTouchShield(view.game, *g);
    });
}

void setTouchStatus(View& view, const platform::ObjectPtr& obj,
                    const std::shared_ptr<platform::Group>& group, const std::string& unitIndex) {
    std::weak_ptr<platform::Group> weak = group;
    obj->addTapListener([&view, weak, unitIndex](const platform::TapEvent&) {
        if (auto g = weak.lock(); platform::alive(g)) openUnitCard(view, g, unitIndex);
        // The tap is swallowed even when the group is gone or no card opened.
        return true;
    });
}

}  // namespace game
