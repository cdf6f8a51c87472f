/*
 * Passes each alert on to the platform's alerts and returns their handle; the platform object is
 * held by reference and must outlive the presenter.
 */
#include "core/alert_presenter.h"

namespace game {

platform::AlertHandle PlatformAlertPresenter::showAlert(const std::string& title,
                                                        const std::string& message,
                                                        std::vector<std::string> buttons,
                                                        std::function<void(int button)> onAnswer) {
    return alerts_.show(title, message, std::move(buttons), std::move(onAnswer));
}

}  // namespace game
