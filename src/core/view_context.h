#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ui_state.h"
#include "platform/native_ui.h"

namespace game {

// Native alerts as the shared operations use them (platform::Alerts::show).
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    // `onAnswer` receives the chosen button, counted from 1.
    virtual platform::AlertHandle showAlert(const std::string& title, const std::string& message,
                                            std::vector<std::string> buttons,
                                            std::function<void(int button)> onAnswer) = 0;
};

// The scene manager as the shared operations see it.
class ViewNavigator {
  public:
    virtual ~ViewNavigator() = default;
    // Queues a switch to a registered view with the white fade and an empty
    // post: a request made while a fade or slide runs is carried out once it
    // ends (the ways back to the title depend on it).
    virtual void requestView(const std::string& view) = 0;
};

// What a shared operation that takes "the view" needs of it. What it hands
// out lives as long as the game.
class ViewContext {
  public:
    virtual ~ViewContext() = default;
    virtual AlertPresenter& alerts() = 0;
    // The scene manager's switches (a view's `gm` member is the manager itself).
    virtual ViewNavigator& navigator() = 0;
    // The shared `ALERT` hold that keeps the loading overlay from timing out.
    virtual AlertHold& ALERT() = 0;
};

}  // namespace game
