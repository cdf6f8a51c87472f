#include "screens/services/mode_gacha_play.h"

#include <algorithm>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "rules/chara_data.h"

namespace game {

void ModeGachaPlay::init(const Post& post) {
    leaving_ = false;
    gm.nowLoadingGroup().stopFunc();
    gachaCase = post.is_object() && post.contains("case") ? post["case"].get<int>() : 1;
    getData.clear();
    if (post.is_object() && post.contains("getData")) {
        for (const auto& row : post["getData"])
            if (auto u = parseRow<UnitRecord>(row)) getData.push_back(*u);
    }
    auto rare = [this](const UnitRecord& u) {
        return getCharaData(game.platform.random(), static_cast<int>(u.no)).rare;
    };
    std::stable_sort(getData.begin(), getData.end(),
                     [&](const UnitRecord& a, const UnitRecord& b) { return rare(a) > rare(b); });
    const DrawEnv env = game.drawEnv();
    group_ = gm.camera()->newGroup();
    group_->name = "gacha_play";
    auto back = setImage(env, *group_, "image/gacha/back.png");
    back->x = 160;
    back->y = 240;
    back->xScale = back->yScale = 0.5;
    back->setFillColor(150, 100, 100);
    for (std::size_t i = 0; i < getData.size(); ++i) {
        const CharaRecord chara =
            getCharaData(game.platform.random(), static_cast<int>(getData[i].no));
        auto card = drawText(env, chara.name + "  Lv" + std::to_string(getData[i].lv), 0, 0, 12);
        card->name = "card" + std::to_string(i + 1);
        card->x = 160;
        card->y = 60 + static_cast<double>(i) * 36;
        group_->insert(card);
    }
}

void ModeGachaPlay::touch(const platform::TouchEvent& e) {
    if (e.phase != platform::TouchPhase::Ended || leaving_) return;
    leaving_ = gm.requestView(views::mode_gacha_front, platform::Json{{"case", gachaCase}});
}

void ModeGachaPlay::final() {
    group_ = del(group_);
}

}  // namespace game
