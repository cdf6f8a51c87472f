#include "core/network_error.h"

#include "core/text_data.h"

namespace game {

void NetworkErrorMessage(ViewContext& view) {
    AlertHold& hold = view.ALERT();
    ViewNavigator& gm = view.navigator();
    hold.set(view.alerts().showAlert(getTextData(2), getTextData(3), {getTextData(25)},
                                     [&hold, &gm](int) {
                                         hold.clear();
                                         gm.requestView("mode_title");
                                     }));
}

std::string getServerErrorMessage() {
    return "ネットワークエラー\nネットワーク状況の良い場所でプレイしてください。\n"
           "頻発する場合は端末の再起動などもお試し下さい。";
}

}  // namespace game
