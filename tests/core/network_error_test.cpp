/*
 * Checks the network error alert from its display to the answer that sends the player to the title
 * view. One recording object plays the view context, the alert presenter and the navigator, so the
 * test reads what was shown and requested from it and answers the alert by calling the stored
 * callback.
 */
#include "core/network_error.h"

#include <gtest/gtest.h>

#include "core/text_data.h"

namespace game {
namespace {

class RecordingView : public ViewContext, public AlertPresenter, public ViewNavigator {
  public:
    struct Shown {
        std::string title, message;
        std::vector<std::string> buttons;
        std::function<void(int)> onAnswer;
    };

    AlertPresenter& alerts() override { return *this; }
    ViewNavigator& navigator() override { return *this; }
    AlertHold& ALERT() override { return alert_; }

    platform::AlertHandle showAlert(const std::string& title, const std::string& message,
                                    std::vector<std::string> buttons,
                                    std::function<void(int)> onAnswer) override {
        shown.push_back({title, message, std::move(buttons), std::move(onAnswer)});
        // The entry is pushed before the handle is made, so the first alert gets 1 + 40 = 41, the
        // handle the test expects the hold to carry.
        return platform::AlertHandle{shown.size() + 40};
    }
    void requestView(const std::string& view) override { views.push_back(view); }

    AlertHold alert_;
    std::vector<Shown> shown;
    std::vector<std::string> views;
};

TEST(NetworkErrorMessage, AlertHeldUntilAnsweredThenTitle) {
    RecordingView view;
    NetworkErrorMessage(view);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].title, getTextData(2));
    EXPECT_EQ(view.shown[0].message, getTextData(3));
    EXPECT_EQ(view.shown[0].buttons, std::vector<std::string>{getTextData(25)});
    // The loading overlay's time-out waits while the alert is up.
    EXPECT_TRUE(view.alert_.any());
    EXPECT_EQ(view.alert_.handle(), platform::AlertHandle{41});
    EXPECT_TRUE(view.views.empty());

    // Answering must both release the hold and request the title; until then no view has been
    // requested.
    view.shown[0].onAnswer(1);
    EXPECT_FALSE(view.alert_.any());
    EXPECT_EQ(view.views, std::vector<std::string>{"mode_title"});
}

TEST(NetworkErrorMessage, DownloadFailureMessageIsFixed) {
    EXPECT_EQ(getServerErrorMessage(),
              "ネットワークエラー\nネットワーク状況の良い場所でプレイしてください。\n"
              "頻発する場合は端末の再起動などもお試し下さい。");
}

}  // namespace
}  // namespace game
