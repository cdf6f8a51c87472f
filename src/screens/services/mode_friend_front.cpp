/*
 * Draws the friends menu: four entries that each lead to another view, and a back button to the
 * home view. init fills the entries first and only then adds badges, one at once for new friends
 * and one when the count of applications arrives. That count may come late, so both its callback
 * and badge() check that there is still something to draw on.
 */
#include "screens/services/mode_friend_front.h"

#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "rules/friends.h"
#include "screens/services/etc_frame.h"

namespace game {

// The order matters: init puts its badges on entries 1 and 3 by number, so moving a line here
// moves the badge to another entry.
const std::array<ModeFriendFront::Entry, ModeFriendFront::kEntries>& ModeFriendFront::entries() {
    static const std::array<Entry, kEntries> list = {{
        {"friend.list", views::mode_friend},
        {"friend.search", views::mode_friend_search},
        {"friend.app", views::mode_friend_app},
        {"friend.out", views::mode_friend_out},
    }};
    return list;
}

// Takes i from 1 to kEntries and gives null outside that range or when no visit is open.
std::shared_ptr<platform::Group> ModeFriendFront::entry(int i) const {
    if (!now_ || i < 1 || i > kEntries) return nullptr;
    return now_->entries[static_cast<std::size_t>(i - 1)];
}

void ModeFriendFront::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "friend_front";
    gm.nowLoadingGroup().stopFunc();
    drawEtcHeader(*this, *now_->group, "image/home/title_friend.png");
    drawEtcBack(*this, *now_->group,
                [this] { gm.setView(views::mode_home, std::nullopt, std::string("downup")); });

    const DrawEnv env = game.drawEnv();
    for (int i = 1; i <= kEntries; ++i) {
        const Entry& e = entries()[static_cast<std::size_t>(i - 1)];
        auto item = now_->group->newGroup();
        item->name = "entry_" + std::to_string(i);
        item->x = platform::kStageWidth / 2;
        // Gives the entries the heights 135, 185, 235 and 285.
        item->y = entryY(i);
        auto plate = setImage(env, *item, "image/home/list.png");
        plate->xScale = plate->yScale = 0.5;
        auto label = drawText(env, game.text(e.label), 0, 0, 15,
                              platform::Color{255, 255, 255, 255}, TextStyle::Plain);
        label->name = "label";
        item->insert(label);
        const char* target = e.view;
        Push(game, item, [this, target](const platform::TapEvent&) {
            gm.setView(target, std::nullopt, std::string("downup"));
        });
        now_->entries[static_cast<std::size_t>(i - 1)] = item;
    }

    if (checkNewFriendAll(game)) badge(1);
    // Drawn only while this visit lasts: a late count draws nothing.
    friendAppCount(*this, visit().guard([this] {
        // The count is optional, and without a value it is treated like 0.
        if (game.state.FRIEND_APP_QTY && *game.state.FRIEND_APP_QTY > 0) badge(3);
    }));
}

void ModeFriendFront::badge(int i) {
    auto item = entry(i);
    if (!item || !item->exists()) return;
    auto mark = setImage(game.drawEnv(), *item, "image/ui/alert.png");
    mark->name = "alert";
    mark->xScale = mark->yScale = 0.5;
    // Counted from the entry's centre, because the mark is a child of the item group.
    mark->x = kBadgeX;
}

void ModeFriendFront::final() {
    // Returns at once when no visit is open, so a call without init or a second call does nothing.
    if (!now_) return;
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
