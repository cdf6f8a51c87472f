/*
 * Puts two questions to the player, one after the other, and records consent in a local file.
 * iapFirstCheck deals with the closed store build and a saved answer first, then shows the loading
 * overlay and chains the alerts through ask(). Declining the first question or answering the
 * second hides the overlay again.
 */
#include "core/iap_first_check.h"

#include <string>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view_names.h"

namespace game {

namespace {

constexpr double kBetweenQuestionsMs = 100;

// An alert held in ALERT until it is answered.
void ask(Game& game, int message, std::vector<std::string> buttons,
         std::function<void(int)> onAnswer) {
    auto handle =
        game.platform.alerts().show(getTextData(17), getTextData(message), std::move(buttons),
                                    [&game, onAnswer = std::move(onAnswer)](int button) {
                                        // Cleared before onAnswer, so that a handle the handler
                                        // puts in ALERT is not wiped afterwards.
                                        game.ui.ALERT.clear();
                                        onAnswer(button);
                                    });
    game.ui.ALERT.set(handle);
}

}  // namespace

void iapFirstCheck(View& view, int n, std::function<void()> onDecline) {
    Game& game = view.game;
    if (game.setting.deviceCase == "ausp") {
        alertThenTitle(view, getTextData(17), getTextData(72), {"OK"},
                       [&game] { game.gm().nowLoadingGroup().stopFunc(); });
        return;
    }
    const std::string key = "paymentCheck" + std::to_string(n);
    // A missing file and an empty one both mean the questions are asked; n = 1 gives the key
    // paymentCheck1.
    if (!game.files.dataLoadSys(key).value_or("").empty()) return;

    game.gm().nowLoadingGroup().playFunc();
    const std::vector<std::string> buttons{getTextData(28), getTextData(29)};
    ask(game, 70, buttons, [&game, key, buttons, onDecline = std::move(onDecline)](int first) {
        if (first == 1) {
            game.gm().nowLoadingGroup().stopFunc();
            if (onDecline) onDecline();
            return;
        }
        // ALERT is empty during this gap, but the overlay stays up and keeps swallowing touches.
        game.platform.tweens().delay(kBetweenQuestionsMs, [&game, key, buttons] {
            ask(game, 71, buttons, [&game, key](int second) {
                // Not a minor: the question is not asked again.
                if (second == 1) game.files.dataSaveSys(key, "OK");
                // Either answer hides the overlay; with the other button nothing is saved, so the
                // questions return next time.
                game.gm().nowLoadingGroup().stopFunc();
            });
        });
    });
}

}  // namespace game
