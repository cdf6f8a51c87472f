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
    auto g = root_->newGroup();
    g->name = name;
    return g;
}

void FriendListScreen::openList(const char* rootName, const char* titleImage) {
    gm.nowLoadingGroup().stopFunc();
    friends_.clear();
    masters_.clear();
    friendsQty_ = 0;
    root_ = gm.camera()->newGroup();
    root_->name = rootName;
    touchGroup_ = layer("touchGroup");
    scrollGroup_ = layer("scrollGroup");
    headerGroup_ = layer("headerGroup");
    countGroup_ = layer("countGroup");
    drawFriendHeader(*this, *headerGroup_, titleImage);
    scrollGroup_->y = kFriendListTop;
    setScrollLimits(*scrollGroup_, kFriendListTop, kFriendListBottom);
    setScrollFunc(game, touchGroup_, scrollGroup_);
    mode = 1;
}

void FriendListScreen::play(const platform::FrameEvent&) {
    if (mode == 1) {
        read();
    } else if (mode == 2) {
        draw();
    }
}

void FriendListScreen::readList(const std::string& statement, PickRows pick) {
    gm.nowLoadingGroup().playFunc();
    mode = 0;
    game.remote.getDBsql(
        "friends", statement, visit().guard([this, pick = std::move(pick)](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError) return NetworkErrorMessage(*this);
            auto rows = friendRowsOf(reply);
            if (!rows) {
                mode = 2;
                return;
            }
            friends_ = std::move(*rows);
            loadFriendProfiles(*this, pick(friends_), [this](ProfileList profiles) {
                masters_ = std::move(profiles);
                mode = 2;
            });
        }));
}

void FriendListScreen::deletePair(std::int64_t other, std::function<void()> done) {
    gm.nowLoadingGroup().playFunc();
    const std::int64_t aid = game.state.AID;
    const auto rowId = takePairRow(friends_, aid, other);
    takeProfile(masters_, other);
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
    friends_.clear();
    masters_.clear();
    if (root_) allDelete(*root_);
    root_ = del(root_);
    touchGroup_.reset();
    scrollGroup_.reset();
    headerGroup_.reset();
    countGroup_.reset();
}

}  // namespace game
