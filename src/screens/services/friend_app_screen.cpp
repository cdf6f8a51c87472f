/*
 * Lists pending friend applications and carries out the answers to them, with kind_ choosing
 * between the received and the sent side. read() sorts the player's rows into counted friends and
 * listed applications, and draw() builds one row for each available profile. A tap leads to
 * accept(), or through a question to remove(). After a successful change the actions update the
 * shared now_ state and set its step to Draw, so the list is rebuilt from memory.
 */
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
    // With no buttons given, souceImage stays unset instead of holding one empty set.
    if (!buttons.empty()) content.souceImage = {std::move(buttons)};
    makeMessage(view, std::move(content));
}

}  // namespace

void FriendAppScreen::init(const Post&) {
    openList(kind_.received ? "friend_app" : "friend_out", kind_.titleImage);
}

// A request belongs to the sent side when this player is its sender. For AID 7, a row with send 7
// shows in the sent list and not in the received one; any other sender reverses that.
bool FriendAppScreen::listed(const FriendRecord& row) const {
    return row.pairCase() == FriendCase::Request && (row.send == game.state.AID) != kind_.received;
}

void FriendAppScreen::read() {
    const std::int64_t aid = game.state.AID;
    // No rows read: an empty list and no friend counted.
    readList(friendApplicationsStatement(aid), [this, aid](const std::vector<FriendRecord>& rows) {
        std::vector<std::int64_t> ids;
        for (const FriendRecord& f : rows) {
            // Existing friends are only counted, for the count line and for the limit checked in
            // accept(); they give no id to list.
            if (f.pairCase() == FriendCase::Friends) {
                ++now_->friendsQty;
            } else if (listed(f)) {
                // A row holds both players, and the id wanted is the one that is not this
                // player's.
                ids.push_back(f.ida == aid ? f.idb : f.ida);
            }
        }
        return ids;
    });
}

void FriendAppScreen::draw() {
    // accept() and remove() set the step to Draw again when the list has changed.
    now_->step = Step::Idle;
    allDelete(*now_->scrollGroup);
    allDelete(*now_->countGroup);
    if (kind_.received) {
        now_->scrollGroup->y = kFriendListTop;
        setScrollLimits(*now_->scrollGroup, kFriendListTop, kFriendListBottom);
    }
    drawFriendCount(*this, *now_->countGroup, game.text("friend.count"), now_->friendsQty);

    const DrawEnv env = game.drawEnv();
    std::int64_t drawn = 0;
    for (std::size_t i = 0; i < now_->masters.size() && i < kFriendRowsDrawn; ++i) {
        // An empty slot has no profile to show. It does not advance `drawn`, so with slots 0 and 2
        // filled the rows take places 1 and 2 without a hole.
        if (!now_->masters[i]) continue;
        const platform::Json& profile = *now_->masters[i];
        const OtherPlayer player = otherPlayerOf(profile);
        const std::int64_t other = profileId(profile);
        auto row = now_->scrollGroup->newGroup();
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
        // Copied into the handlers below, because `player` ends with this pass of the loop and the
        // taps come later.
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
        auto none = drawText(env, game.text(kind_.emptyText), 0, 0, 14,
                             platform::Color{255, 255, 255, 255}, TextStyle::Plain);
        none->name = "none";
        now_->scrollGroup->insert(none);
        none->x = platform::kStageWidth / 2;
        none->y = 140;
    }
    // Only the received list may set this number; the sent list would replace it with a count of
    // something else.
    if (kind_.received) game.state.FRIEND_APP_QTY = drawn;
    gm.nowLoadingGroup().stopFunc();
}

// The checks come first, so a missing row or a full friend list ends the call before anything is
// changed. After that the application leaves the local list, the row is saved, and the rest waits
// for the reply.
void FriendAppScreen::accept(std::int64_t other, const std::string& name) {
    gm.nowLoadingGroup().playFunc();
    const std::int64_t aid = game.state.AID;
    // The row is looked up with the smaller id first: players 9 and 4 are searched as ida 4 and
    // idb 9, whoever sent the request.
    const std::int64_t a = std::min(aid, other), b = std::max(aid, other);
    const auto it = std::find_if(now_->friends.begin(), now_->friends.end(),
                                 [&](const FriendRecord& r) { return r.ida == a && r.idb == b; });
    if (it == now_->friends.end()) return NetworkErrorMessage(*this);
    // Without a MASTERS record the limit is that of level 1.
    const std::int64_t lv = game.state.MASTERS ? game.state.MASTERS->lv : 1;
    if (now_->friendsQty >= getFriendMax(lv)) {
        gm.nowLoadingGroup().stopFunc();
        say(*this, game.text("friend.full"));
        return;
    }
    // Kept before the erase, which invalidates `it`.
    const std::int64_t rowId = it->id;
    now_->friends.erase(it);
    takeProfile(now_->masters, other);
    game.remote.saveDB("friends", {{"id", rowId}}, {{"case", caseColumn(FriendCase::Friends)}},
                       visit().guard([this, other, name](const HttpResult& r) {
                           // Only a changed row is a friendship: an application withdrawn meanwhile
                           // has no row left to change.
                           if (classifyReply(r).kind != ReplyKind::Update)
                               return NetworkErrorMessage(*this);
                           markFriendSeen(game.files, other);
                           // The held FRIEND dates from before this friendship, so it is dropped.
                           game.state.FRIEND.reset();
                           gm.nowLoadingGroup().stopFunc();
                           // Counted by hand because the redraw does not read the rows again; the
                           // next accept() also checks the limit against this number.
                           ++now_->friendsQty;
                           now_->step = Step::Draw;
                           say(*this, game.text("friend.becameFriends", {name}));
                       }),
                       false);
}

// Serves both refusing and withdrawing, as kind_ supplies the wording. Nothing is deleted until
// the yes button calls remove(); the no button has an empty action.
void FriendAppScreen::askDelete(std::int64_t other, const std::string& name) {
    say(*this, game.text(kind_.question, {name}),
        {messageButton("image/ui/button_yes.png", 220, [this, other] { remove(other); }),
         messageButton("image/ui/button_no.png", 100, [] {})});
}

// The redraw and the message wait for deletePair's callback. friendsQty stays as it is, since a
// pending application was never counted in it.
void FriendAppScreen::remove(std::int64_t other) {
    deletePair(other, [this] {
        now_->step = Step::Draw;
        say(*this, game.text(kind_.deletedText));
    });
}

}  // namespace game
