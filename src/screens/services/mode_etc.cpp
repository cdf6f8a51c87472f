#include "screens/services/mode_etc.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "rules/main_hud.h"

namespace game {

std::array<ModeEtc::Row, ModeEtc::kRows> ModeEtc::rows(LocalFiles& files) {
    const auto seen = files.dataLoadSys("msg_piece_trade");
    const bool named = seen && !seen->empty();
    return {{
        {named ? "謎の欠片交換屋" : "？？？", views::mode_etc_piece, true},
        {"ヘルプ", views::mode_etc_help, true},
        {"オプション", views::mode_etc_option, true},
        {"名前変更", views::mode_etc_name, true},
        {"データ引継ぎ設定", views::mode_etc_inheriting, true},
        {"シリアルコード入力", views::mode_etc_code, true},
        {"タイトルに戻る", views::mode_title, false},
    }};
}

void ModeEtc::init(const Post&) {
    group_ = gm.camera()->newGroup();
    group_->name = "etc";
    makeMenu(*this, "set");
    gm.nowLoadingGroup().stopFunc();

    const DrawEnv env = game.drawEnv();
    const auto list = rows(game.files);
    for (int i = 1; i <= kRows; ++i) {
        const Row& row = list[static_cast<std::size_t>(i - 1)];
        auto item = group_->newGroup();
        item->name = "row_" + std::to_string(i);
        item->x = platform::kStageWidth / 2;
        item->y = rowY(i);
        auto plate = setImage(env, *item, "image/home/list.png");
        plate->xScale = plate->yScale = 0.5;
        auto label = drawText(env, row.label, 0, 0, 15, platform::Color{255, 255, 255, 255});
        label->name = "label";
        item->insert(label);
        const char* target = row.view;
        const bool slide = row.slide;
        Push(game, item, [this, target, slide](const platform::TapEvent&) {
            if (slide) {
                gm.setView(target, std::nullopt, std::string("downup"));
            } else {
                gm.setView(target);
            }
        });
    }
}

void ModeEtc::final() {
    if (group_) allDelete(*group_);
    group_ = del(group_);
}

}  // namespace game
