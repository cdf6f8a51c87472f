/*
 * Shows a menu of the unit screens together with a view of the party in use and a guide message.
 * init() builds a button for each table entry, whose tap switches to that entry's view, and keeps
 * the function partyView returns. final() calls that function before it clears the groups and
 * drops the visit.
 */
#include "screens/units/mode_org_front.h"

#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/view_names.h"

namespace game {

namespace {

struct Entry {
    const char* label;  // its text's key
    const char* view;
};
// The order here is the order on screen, from top to bottom.
constexpr Entry kEntries[] = {
    {"orgFront.org", views::mode_org},
    {"orgFront.str", views::mode_str},
    {"orgFront.evolution", views::mode_evolution},
    {"orgFront.overLimits", views::mode_over_limits},
    {"orgFront.sale", views::mode_sale},
    {"orgFront.summary", views::mode_summary},
};

}  // namespace

void ModeOrgFront::init(const Post&) {
    const DrawEnv env = game.drawEnv();
    beginVisit(now);
    // The groups are created from back to front, so the party view lies over the buttons.
    now->bg = gm.camera()->newGroup();
    now->buttons = gm.camera()->newGroup();
    now->party = gm.camera()->newGroup();
    gm.nowLoadingGroup().stopFunc();
    int i = 1;
    for (const Entry& e : kEntries) {
        auto button = now->buttons->newGroup();
        auto base = setImage(env, *button, "image/home/list.png");
        base->xScale = base->yScale = 0.5;
        button->insert(drawText(env, game.text(e.label), 0, 0, 15));
        button->x = 160;
        // `i` counts from 1: the first button is at y 175 and the sixth at 400.
        button->y = 130 + 45 * i;
        button->name = std::string("entry_") + e.view;
        Push(game, button, [this, view = std::string(e.view)](const platform::TapEvent&) {
            gm.setView(view, std::nullopt, "downup");
        });
        ++i;
    }
    auto heading = setImage(env, *now->bg, "image/home/party_select.png");
    heading->xScale = heading->yScale = 0.5;
    heading->x = 160;
    heading->y = 80;
    // Without master data there is no party number, and partyView is given an empty optional.
    const std::optional<std::int64_t> partyNo =
        game.state.MASTERS ? std::optional(game.state.MASTERS->partyno) : std::nullopt;
    now->leaderUpdateFunc = partyView(*this, 115, now->party, gm.status_view(), partyNo);
    MessageContent guide;
    guide.souce = {game.text("orgFront.guide1"), game.text("orgFront.guide2"),
                   game.text("orgFront.guide3")};
    guide.navi = {"1", "3", "2"};
    makeMessage(*this, std::move(guide), "org_front_1");
}

void ModeOrgFront::final() {
    // Called while the party group and `now` still exist; it is empty if partyView returned no
    // function.
    if (now->leaderUpdateFunc) now->leaderUpdateFunc();
    // The guide is this screen's too; unread, it shows again at the next visit.
    resetView(*this, {"front_message"});
    // Goes through pointers to the fields so that del works on the visit's own handles and not on
    // copies.
    for (auto* g : {&now->bg, &now->buttons, &now->party}) {
        if (*g) allDelete(**g);
        del(*g);
    }
    now.reset();
}

}  // namespace game
