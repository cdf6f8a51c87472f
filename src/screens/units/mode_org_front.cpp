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
    const char* label;
    const char* view;
};
constexpr Entry kEntries[] = {
    {"パーティ編成", views::mode_org},       {"ユニット強化", views::mode_str},
    {"ユニット進化", views::mode_evolution}, {"ユニット限界突破", views::mode_over_limits},
    {"ユニット売却", views::mode_sale},      {"ユニット一覧", views::mode_summary},
};

}  // namespace

void ModeOrgFront::init(const Post&) {
    const DrawEnv env = game.drawEnv();
    bg_ = gm.camera()->newGroup();
    buttons_ = gm.camera()->newGroup();
    party_ = gm.camera()->newGroup();
    gm.nowLoadingGroup().stopFunc();
    int i = 1;
    for (const Entry& e : kEntries) {
        auto button = buttons_->newGroup();
        auto base = setImage(env, *button, "image/home/list.png");
        base->xScale = base->yScale = 0.5;
        button->insert(drawText(env, e.label, 0, 0, 15));
        button->x = 160;
        button->y = 130 + 45 * i;
        button->name = std::string("entry_") + e.view;
        Push(game, button, [this, view = std::string(e.view)](const platform::TapEvent&) {
            gm.setView(view, std::nullopt, "downup");
        });
        ++i;
    }
    auto heading = setImage(env, *bg_, "image/home/party_select.png");
    heading->xScale = heading->yScale = 0.5;
    heading->x = 160;
    heading->y = 80;
    const std::optional<std::int64_t> partyNo =
        game.state.MASTERS ? std::optional(game.state.MASTERS->partyno) : std::nullopt;
    leaderUpdateFunc = partyView(*this, 115, party_, gm.status_view(), partyNo);
    MessageContent guide;
    guide.souce = {"ここではパーティの編成が出来ますよ",
                   "他にも強化や進化や売却なども\nここで出来ます",
                   "パーティを強くしたい時は\nとにかく強化です！"};
    guide.navi = {"1", "3", "2"};
    makeMessage(*this, std::move(guide), "org_front_1");
}

void ModeOrgFront::final() {
    if (leaderUpdateFunc) leaderUpdateFunc();
    leaderUpdateFunc = nullptr;
    // The guide is this screen's too; unread, it shows again at the next visit.
    resetView(*this, {"front_message"});
    for (auto* g : {&bg_, &buttons_, &party_}) {
        if (*g) allDelete(**g);
        *g = del(*g);
    }
}

}  // namespace game
