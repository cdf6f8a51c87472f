#pragma once

#include "core/view_context.h"
#include "platform/native_ui.h"

namespace game {

// The shared operations' alerts on the platform's native alerts.
class PlatformAlertPresenter : public AlertPresenter {
  public:
    explicit PlatformAlertPresenter(platform::Alerts& alerts) : alerts_(alerts) {}
    platform::AlertHandle showAlert(const std::string& title, const std::string& message,
                                    std::vector<std::string> buttons,
                                    std::function<void(int button)> onAnswer) override;

  private:
    platform::Alerts& alerts_;
};

}  // namespace game
