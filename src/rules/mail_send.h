#pragma once

// The mail form: a one-line message to another player, checked, confirmed
// and inserted into `mails`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace game {

class View;

inline constexpr std::size_t kMailMaxChars = 100;

// Nothing when the text fits in kMailMaxChars characters (UTF-8 characters,
// not bytes); otherwise the message naming its length.
std::optional<std::string> mailLengthMessage(std::string_view text, std::string_view lang = "ja");

// The fixed text the desktop simulator sends in place of typing.
std::string mailTestText();

// The form to the player `targetId` in the view's `group` (its text layer),
// with a close button in `closeGroup` (its status layer); closing empties
// both. The writing page has a native text field and OK, grey while the text
// is empty and inactive until the text was not empty once; the confirm page
// sends ("送信") or goes back with the text ("修正"). The mail is one new row
// of `mails` under the loading overlay; a failure ends in the network alert.
void messageSendFunc(View& view, std::shared_ptr<platform::Group> group,
                     std::shared_ptr<platform::Group> closeGroup, std::int64_t targetId);

}  // namespace game
