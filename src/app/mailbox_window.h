#pragma once

#include <memory>
#include <string>

namespace game {
class Game;
class Mailbox;
}  // namespace game

namespace game::app {

// Opens the home's mailbox over the current view, so that it can be driven
// on any screen (the driver's "mailbox"): its layers on top of the view's,
// the mails loaded (or counted from the cache), the overlay on the
// operator's tab. It lasts as long as the view's visit; `open` keeps the one
// made, and a second call on the same visit opens that one again. False,
// with the reason, when no view is current yet.
bool openMailboxWindow(Game& game, std::weak_ptr<Mailbox>& open, std::string& why);

}  // namespace game::app
