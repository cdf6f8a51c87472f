#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "app/battle_watch.h"
#include "app/sent_requests.h"
#include "platform/display.h"
#include "platform/json.h"

namespace game {
class Game;
class Mailbox;
}  // namespace game

namespace game::app {

// Drives a headless game from outside: one command a line, one JSON line
// back for each ({"ok": true, ...} or {"ok": false, "error": ...}).
//
//   step [N]                      run N frames (default 1)
//   touch began|moved|ended|cancelled X Y [FINGER]
//   tap X Y                       a finger down and up at the stage point
//   alert N                       answer the alert in front with button N (from 1)
//   alerts                        the open alerts
//   type TEXT                     type into the focused text field
//   submit                        press Return in the focused text field
//   scene                         the scene graph
//   state                         the play state and the frame's state
//   png PATH                      save a picture of the stage
//   scene-row AREA [STAGE [e]]    play the stored scene of an area's stageMasters
//                                 row, or of a stage's stageDatas row (e: after
//                                 it); answers once it starts
//   system suspend|resume|exit    a system event
//   loading show|hide             the loading overlay's playFunc or stopFunc
//   view NAME [POST-JSON]         switch to any registered view with a post (an
//                                 object; default {}), after a fade or slide
//                                 that runs
//   mailbox                       open the home's mailbox over the current view
//   help, quit
//
// With a request counter, the state answer carries "sent": the requests sent so far by kind
// and table.
//
// Input given by touch, tap, alert, type and system takes effect in the next
// step; a view asked for switches over the next steps (the white fade).
class Driver {
  public:
    // The battle screen is made with parts that report into the battle watch.
    explicit Driver(Game& game, std::shared_ptr<const SentRequests> sent = nullptr);

    // One command; the answer without its line break.
    std::string handle(const std::string& line);
    bool done() const { return done_; }
    // Reads commands until "quit" or the end of the input; returns the exit code.
    int run(std::istream& in, std::ostream& out);

  private:
    Game& game_;
    bool done_ = false;
    std::weak_ptr<Mailbox> mailbox_;
    BattleWatch battle_;
    std::shared_ptr<const SentRequests> sent_;
};

// One object and everything below it: kind, name, image path, text,
// position, scale, rotation, alpha, visibility, its box on the stage, whether
// it listens for taps or touches, and children.
platform::Json dumpScene(const platform::DisplayObject& object);
// The play state, the current and next view, the fade, the loading overlay
// and the open alerts and text fields.
platform::Json dumpState(Game& game);

}  // namespace game::app
