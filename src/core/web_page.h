#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/native_ui.h"

namespace game {

class View;

// What a page's request for an address leads to.
enum class WebAddressAction { Close, CoopId, Stay, Browser };

struct WebAddressJudgement {
    WebAddressAction action = WebAddressAction::Browser;
    // CoopId: the number after the marker, when it is one.
    std::optional<std::int64_t> coopId;
};

// The address rules in their order: the close address, the friend marker
// "coopIdSend", the own domains (by the address's host, or a subdomain of
// one), anything else the device browser.
WebAddressJudgement judgeWebAddress(const std::string& address, const std::string& closeAddress,
                                    const std::vector<std::string>& ownDomains);

// The host of an http or https address, lower-cased; empty for any other text.
std::string webAddressHost(const std::string& address);

// An in-app web page over the view: backdrop, header, title plate and close
// button in `group`, and 300 ms later the native web view below the header.
// Closing (the button or an address rule) removes the web view and empties
// the group. One page at a time: a second call while one is open replaces it.
void webViewFunc(View& view, const std::shared_ptr<platform::Group>& group,
                 const std::string& address, const std::string& titleImage);
void newsFunc(View& view, const std::shared_ptr<platform::Group>& group);
void supportFunc(View& view, const std::shared_ptr<platform::Group>& group);
// Closes the open page, if any.
void closeWebPage();
// The open page's web view, if one has opened.
platform::WebViewHandle openWebView();

}  // namespace game
