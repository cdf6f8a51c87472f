/*
 * Drives a scrolling friend list from the frame event as a small state machine. openList builds
 * the layers and arms Read; play then calls read(), which can use readList to fetch the pair rows
 * and their profiles. readList parks the step at Idle while it waits, and its last callback arms
 * Draw. The row and profile lists kept in now_ are what deletePair trims later.
 */
#include "screens/services/friend_list_screen.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/scroll.h"

namespace game {

std::shared_ptr<platform::Group> FriendListScreen::layer(const char* name) {
    auto g = now_->root->newGroup();
    g->name = name;
    return g;
}

// beginVisit has to come first, because the lines after it write through now_. The layers stack in
// the order they are made, so the header and the count line lie over rows that scroll beneath
// them.
void FriendListScreen::openList(const char* rootName, const char* titleImage) {
    gm.nowLoadingGroup().stopFunc();
    beginVisit(now_);
    now_->root = gm.camera()->newGroup();
    now_->root->name = rootName;
    now_->touchGroup = layer("touchGroup");
    now_->scrollGroup = layer("scrollGroup");
    now_->headerGroup = layer("headerGroup");
    now_->countGroup = layer("countGroup");
    drawFriendHeader(*this, *now_->headerGroup, titleImage);
    now_->scrollGroup->y = kFriendListTop;
    setScrollLimits(*now_->scrollGroup, kFriendListTop, kFriendListBottom);
    setScrollFunc(game, now_->touchGroup, now_->scrollGroup);
    now_->step = Step::Read;
}

// The step is left as it stands here: a read() or draw() that does not change it is called again
// on the next frame.
void FriendListScreen::play(const platform::FrameEvent&) {
    if (now_->step == Step::Read) {
        read();
    } else if (now_->step == Step::Draw) {
        draw();
    }
}

void FriendListScreen::readList(const std::string& statement, PickRows pick) {
    gm.nowLoadingGroup().playFunc();
    // Leaving Read before the request goes out keeps play() from sending it again on the frames
    // that pass until the reply.
    now_->step = Step::Idle;
    game.remote.getDBsql(
        "friends", statement, visit().guard([this, pick = std::move(pick)](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError) return NetworkErrorMessage(*this);
            auto rows = friendRowsOf(reply);
            if (!rows) {
                now_->step = Step::Draw;
                return;
            }
            // Stored before `pick` runs, since `pick` is handed the stored rows.
            now_->friends = std::move(*rows);
            loadFriendProfiles(*this, pick(now_->friends), [this](ProfileList profiles) {
                now_->masters = std::move(profiles);
                now_->step = Step::Draw;
            });
        }));
}

void FriendListScreen::deletePair(std::int64_t other, std::function<void()> done) {
    gm.nowLoadingGroup().playFunc();
    const std::int64_t aid = game.state.AID;
    // The pair leaves both lists before the server answers, and a failed delete does not put it
    // back. The row id has to be fetched here, as the delete statement is built from it.
    const auto rowId = takePairRow(now_->friends, aid, other);
    takeProfile(now_->masters, other);
    if (!rowId) return NetworkErrorMessage(*this);
    game.remote.getDBsql("friends", friendDeleteStatement(*rowId, aid),
                         visit().guard([this, done = std::move(done)](const HttpResult& r) {
                             // Only the server's answer to a write done counts: anything else may
                             // have left the row standing.
                             if (classifyReply(r).kind != ReplyKind::Null)
                                 return NetworkErrorMessage(*this);
                             gm.nowLoadingGroup().stopFunc();
                             done();
                         }));
}

void FriendListScreen::final() {
    // Without a visit there is nothing to remove, so a second call does nothing.
    if (!now_) return;
    if (now_->root) allDelete(*now_->root);
    del(now_->root);
    now_.reset();
}

}  // namespace game
