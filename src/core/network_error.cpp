/*
 * Shows alerts that lead back to the title and supplies the server error text, with alertThenTitle
 * doing the work for the network alert.
 */
#include "core/network_error.h"

#include <utility>

#include "core/text_data.h"
#include "core/view_names.h"

namespace game {

void alertThenTitle(ViewContext& view, const std::string& title, const std::string& message,
                    std::vector<std::string> buttons, std::function<void()> beforeTitle) {
    // The answer comes after this function has returned, so the hold and the navigator, captured
    // by reference, must live until then.
    AlertHold& hold = view.ALERT();
    ViewNavigator& gm = view.navigator();
    hold.set(view.alerts().showAlert(title, message, std::move(buttons),
                                     [&hold, &gm, beforeTitle = std::move(beforeTitle)](int) {
                                         // Cleared first, so that an alert which `beforeTitle`
                                         // puts in the hold is not wiped. The title is requested
                                         // last, whichever button was pressed.
                                         hold.clear();
                                         if (beforeTitle) beforeTitle();
                                         gm.requestView(views::mode_title);
                                     }));
}

void NetworkErrorMessage(ViewContext& view) {
    alertThenTitle(view, getTextData(2), getTextData(3), {getTextData(25)});
}

std::string getServerErrorMessage(std::string_view lang) {
    return getTextData("network.serverError", lang);
}

}  // namespace game
