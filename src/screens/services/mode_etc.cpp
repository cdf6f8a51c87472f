/*
 * Builds a menu whose rows lead to other screens. init takes the labels and targets from rows(),
 * stacks a plate with a label for each row and binds a tap that switches the view; final removes
 * the group and ends the visit.
 */
#include "screens/services/mode_etc.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "rules/main_hud.h"

namespace game {

std::array<ModeEtc::Row, ModeEtc::kRows> ModeEtc::rows(LocalFiles& files, std::string_view lang) {
    const auto seen = files.dataLoadSys("msg_piece_trade");
    // A missing value and an empty one count the same; what the text says does not matter, just
    // that there is some.
    const bool named = seen && !seen->empty();
    const auto t = [lang](std::string_view key) { return getTextData(key, lang); };
    // The order here is the order on the screen, and the number of entries has to agree with
    // kRows.
    return {{
        {t(named ? "etc.piece" : "etc.pieceUnknown"), views::mode_etc_piece, true},
        {t("etc.help"), views::mode_etc_help, true},
        {t("etc.option"), views::mode_etc_option, true},
        {t("etc.name"), views::mode_etc_name, true},
        {t("etc.inheriting"), views::mode_etc_inheriting, true},
        {t("etc.code"), views::mode_etc_code, true},
        {t("etc.title"), views::mode_title, false},
    }};
}

void ModeEtc::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "etc";
    makeMenu(*this, "set");
    gm.nowLoadingGroup().stopFunc();

    const DrawEnv env = game.drawEnv();
    const auto list = rows(game.files, game.state.LangMaster);
    for (int i = 1; i <= kRows; ++i) {
        // Rows count from 1 for their names and positions, while the array counts from 0. Row 1
        // stands at y 135 and row 7 at 375.
        const Row& row = list[static_cast<std::size_t>(i - 1)];
        auto item = now_->group->newGroup();
        item->name = "row_" + std::to_string(i);
        item->x = platform::kStageWidth / 2;
        item->y = rowY(i);
        auto plate = setImage(env, *item, "image/home/list.png");
        plate->xScale = plate->yScale = 0.5;
        auto label = drawText(env, row.label, 0, 0, 15, platform::Color{255, 255, 255, 255});
        label->name = "label";
        item->insert(label);
        // The target and the slide flag are copied for the handler, because `list` is gone when
        // init returns and the tap comes later.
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
    if (now_->group) allDelete(*now_->group);
    del(now_->group);
    now_.reset();
}

}  // namespace game
