#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "platform/platform.h"

namespace game {

class View;

// A picture or button shown with one page of a message window.
struct MessageImage {
    std::string name;    // image path
    DisplayProps props;  // applied after the default place (160, 100) and scale 0.5
    // When set, the image stands this many points below the page text.
    std::optional<double> ry;
    // Called with the new image once it is made (to start a motion on it).
    std::function<void(const std::shared_ptr<platform::Image>&)> func;
    // Makes the image a button: a tap closes the window, then calls it.
    std::function<void()> tapFunc;
};

// The pages of one message window; every list is by page, the first entry
// for page 1, and may be shorter than the page list.
struct MessageContent {
    std::vector<std::string> souce;  // page texts; "\n" breaks a line
    // Property overrides of each page's text group; page 1's also move the frame.
    std::vector<DisplayProps> position;
    // Guide picture of each page, "image/navi/" + name + ".png"; empty for none.
    std::vector<std::string> navi;
    std::vector<std::vector<MessageImage>> souceImage;
};

// A button of a one-page question: the image at x and y 320, closing the window, then `tap`.
MessageImage messageButton(const char* image, double x, std::function<void()> tap);

// What became of a makeMessage call.
enum class MessageResult {
    Opened,
    // Another window is open: this one opens after it (and whatever its
    // close opens) has closed, while the view that asked is still the current one.
    Queued,
    // The once key was seen already: nothing is shown and onClose is not called.
    AlreadySeen,
};

// Opens a paged message window in the front_message layer: a veil that
// takes every touch, the frame popping in, then page 1. A touch on the veil
// turns the page and, past the last, closes the window; an image with a
// tapFunc closes it and then calls that. onClose runs once the window has
// faded out (300 ms after the close began); with a once key the local file
// "msg_" + key then holds "true". A textWidth above 0 wraps the texts.
//
// Only one window is open at a time. A window asked for while another is
// open is not dropped (its caller may chain on its close): it waits and opens
// once the open window has closed and faded, after anything that window's
// buttons or close opened. A queued window whose view has been left, or
// whose once key was seen meanwhile, is dropped. Kept: a close sequence
// (its fade and onClose) finishes even when the screen is left meanwhile.
MessageResult makeMessage(View& view, MessageContent content,
                          std::optional<std::string> onceKey = std::nullopt,
                          std::function<void()> onClose = nullptr, double textWidth = 0);

// True when the local file of the once key holds "true".
bool messageSeen(View& view, const std::string& onceKey);

// Windows waiting for the open one to close.
std::size_t queuedMessages(View& view);

}  // namespace game
