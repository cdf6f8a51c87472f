/*
 * Ties the follow-up to the current visit through a guard, while ALERT is cleared outside that
 * guard and so is released even after the screen was left.
 */
#include "screens/services/etc_alert.h"

#include <utility>

#include "core/view.h"

namespace game {

void etcAlert(View& view, const std::string& title, const std::string& message,
              const std::string& button, std::function<void()> after) {
    View* v = &view;
    auto answer = view.visit().guard([v, after = std::move(after)](int) {
        v->ALERT().clear();
        // An empty `after` makes this a plain notice.
        if (after) after();
    });
    view.ALERT().set(view.alerts().showAlert(title, message, {button}, [answer, v](int b) mutable {
        // A screen left meanwhile still lets go of ALERT.
        v->ALERT().clear();
        answer(b);
    }));
}

}  // namespace game
