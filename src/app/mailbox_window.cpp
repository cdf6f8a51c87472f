#include "app/mailbox_window.h"

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "screens/title/mailbox.h"

namespace game::app {

bool openMailboxWindow(Game& game, std::weak_ptr<Mailbox>& open, std::string& why) {
    View* view = game.gm().nowView();
    if (!view) {
        why = "no view is current yet";
        return false;
    }
    if (auto box = open.lock()) {
        box->newsViewFunc();
        return true;
    }
    auto box = std::make_shared<Mailbox>(*view, *game.gm().camera());
    // Visit-scoped: the listener holds the mailbox, so the end of the visit
    // takes it and its layers away.
    view->visit().onFrame([box](const platform::FrameEvent&) {});
    open = box;
    box->messageLoadFunc();
    box->newsViewFunc();
    return true;
}

}  // namespace game::app
