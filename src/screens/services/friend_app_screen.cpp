#include "screens/services/friend_app_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "rules/friends.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

void say(View& view, std::string text, std::vector<MessageImage> buttons = {}) {
    MessageContent content;
    content.souce = {std::move(text)};
    if (!buttons.empty()) content.souceImage = {std::move(buttons)};
    makeMessage(view, std::move(content));
}

MessageImage button(const char* image, double x, std::function<void()> tap) {
    MessageImage b;
    b.name = image;
    b.props = {{"x", x}, {"y", 320}};
    b.tapFunc = std::move(tap);
    return b;
}

}  // namespace

void FriendAppScreen::init(const Post&) {
    gm.nowLoadingGroup().stopFunc();
    friends_.clear();
    masters_.clear();
    friendsQty_ = 0;
    root_ = gm.camera()->newGroup();
    root_->name = kind_.received ? "friend_app" : "friend_out";
    auto layer = [this](const char* name) {
        auto g = root_->newGroup();
        g->name = name;
        return g;
    };
    touchGroup_ = layer("touchGroup");
    scrollGroup_ = layer("scrollGroup");
    headerGroup_ = layer("headerGroup");
    countGroup_ = layer("countGroup");
    drawFriendHeader(*this, *headerGroup_, kind_.titleImage);
    scrollGroup_->y = kFriendListTop;
    setScrollLimits(*scrollGroup_, kFriendListTop, kFriendListBottom);
    setScrollFunc(game, touchGroup_, scrollGroup_);
    mode = 1;
}

void FriendAppScreen::play(const platform::FrameEvent&) {
    if (mode == 1) {
        read();
    } else if (mode == 2) {
        draw();
    }
}

bool FriendAppScreen::listed(const FriendRecord& row) const {
    return row.case_ == 0 && (row.send == game.state.AID) != kind_.received;
}

void FriendAppScreen::read() {
    gm.nowLoadingGroup().playFunc();
    mode = 0;
    const std::int64_t aid = game.state.AID;
    game.remote.getDBsql("friends", friendApplicationsStatement(aid),
                         visit().guard([this, aid](const HttpResult& r) {
                             const Reply reply = classifyReply(r);
                             if (reply.kind == ReplyKind::TransportError)
                                 return NetworkErrorMessage(*this);
                             // "MISS", "null" and anything but rows: an empty list and no friend
                             // counted.
                             auto rows = friendRowsOf(reply);
                             if (!rows) {
                                 mode = 2;
                                 return;
                             }
                             friends_ = std::move(*rows);
                             std::vector<std::int64_t> ids;
                             for (const FriendRecord& f : friends_) {
                                 if (f.case_ == 1) {
                                     ++friendsQty_;
                                 } else if (listed(f)) {
                                     ids.push_back(f.ida == aid ? f.idb : f.ida);
                                 }
                             }
                             loadFriendProfiles(*this, ids, [this](ProfileList profiles) {
                                 masters_ = std::move(profiles);
                                 mode = 2;
                             });
                         }));
}

void FriendAppScreen::draw() {
    mode = 0;
    allDelete(*scrollGroup_);
    allDelete(*countGroup_);
    if (kind_.received) {
        scrollGroup_->y = kFriendListTop;
        setScrollLimits(*scrollGroup_, kFriendListTop, kFriendListBottom);
    }
    drawFriendCount(*this, *countGroup_, "フレンド数 ", friendsQty_);

    const DrawEnv env = game.drawEnv();
    std::int64_t drawn = 0;
    for (std::size_t i = 0; i < masters_.size() && i < kFriendRowsDrawn; ++i) {
        if (!masters_[i]) continue;
        const platform::Json& profile = *masters_[i];
        const OtherPlayer player = otherPlayerOf(profile);
        const std::int64_t other = profileId(profile);
        auto row = scrollGroup_->newGroup();
        row->name = "applicant_" + std::to_string(other);
        auto base = setOtherPlayerList(game, *row, player);
        const double h = base->height() * base->yScale;
        row->x = platform::kStageWidth / 2;
        row->y = friendRowY(static_cast<std::size_t>(++drawn), h, kFriendRowGap);
        // Plain tap targets: they act at once, without a press or a click.
        auto action = [&](const char* image, const char* name, double x,
                          std::function<void()> act) {
            auto b = setImage(env, *row, image);
            b->name = name;
            b->xScale = b->yScale = 0.5;
            b->x = x;
            b->addTapListener([act = std::move(act)](const platform::TapEvent&) {
                act();
                return true;
            });
        };
        const std::string name = player.name;
        if (kind_.received) {
            action("image/home/button_friend_no.png", "refuse", kRefuseX,
                   [this, other, name] { askDelete(other, name); });
            action("image/home/button_friend_ok.png", "accept", kAcceptX,
                   [this, other, name] { accept(other, name); });
        } else {
            action("image/home/button_friend_cancel.png", "withdraw", kAcceptX,
                   [this, other, name] { askDelete(other, name); });
        }
    }
    if (drawn == 0) {
        auto none = drawText(env, kind_.emptyText, 0, 0, 14, platform::Color{255, 255, 255, 255},
                             TextStyle::Plain);
        none->name = "none";
        scrollGroup_->insert(none);
        none->x = platform::kStageWidth / 2;
        none->y = 140;
    }
    if (kind_.received) game.state.FRIEND_APP_QTY = drawn;
    gm.nowLoadingGroup().stopFunc();
}

void FriendAppScreen::accept(std::int64_t other, const std::string& name) {
    gm.nowLoadingGroup().playFunc();
    const std::int64_t aid = game.state.AID;
    const std::int64_t a = std::min(aid, other), b = std::max(aid, other);
    const auto it = std::find_if(friends_.begin(), friends_.end(),
                                 [&](const FriendRecord& r) { return r.ida == a && r.idb == b; });
    if (it == friends_.end()) return NetworkErrorMessage(*this);
    const std::int64_t lv = game.state.MASTERS ? game.state.MASTERS->lv : 1;
    if (friendsQty_ >= getFriendMax(lv)) {
        gm.nowLoadingGroup().stopFunc();
        say(*this, kFull);
        return;
    }
    const std::int64_t rowId = it->id;
    friends_.erase(it);
    takeProfile(masters_, other);
    game.remote.saveDB("friends", {{"id", rowId}}, {{"case", 1}},
                       visit().guard([this, other, name](const HttpResult& r) {
                           // Only a changed row is a friendship: an application withdrawn meanwhile
                           // has no row left to change.
                           if (classifyReply(r).kind != ReplyKind::Update)
                               return NetworkErrorMessage(*this);
                           markFriendSeen(game.files, other);
                           game.state.FRIEND.reset();
                           gm.nowLoadingGroup().stopFunc();
                           ++friendsQty_;
                           mode = 2;
                           say(*this, name + kBecameFriends);
                       }),
                       false);
}

void FriendAppScreen::askDelete(std::int64_t other, const std::string& name) {
    say(*this, name + kind_.questionTail,
        {button("image/ui/button_yes.png", 220, [this, other] { remove(other); }),
         button("image/ui/button_no.png", 100, [] {})});
}

void FriendAppScreen::remove(std::int64_t other) {
    gm.nowLoadingGroup().playFunc();
    const std::int64_t aid = game.state.AID;
    const auto rowId = takePairRow(friends_, aid, other);
    takeProfile(masters_, other);
    if (!rowId) return NetworkErrorMessage(*this);
    game.remote.getDBsql("friends", friendDeleteStatement(*rowId, aid),
                         visit().guard([this](const HttpResult& r) {
                             if (classifyReply(r).kind != ReplyKind::Null)
                                 return NetworkErrorMessage(*this);
                             gm.nowLoadingGroup().stopFunc();
                             mode = 2;
                             say(*this, kind_.deletedText);
                         }));
}

void FriendAppScreen::final() {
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
