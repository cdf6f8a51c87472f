/*
 * Shows a page of numbered texts as stacked lines in one group, built by init when the visit
 * begins, and leaves for the title view once a touch ends, while final takes the group down.
 */
#include "screens/title/mode_title_message.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view_names.h"

namespace game {

namespace {

constexpr const char* kNext = views::mode_title;

}  // namespace

std::vector<std::string> ModeTitleMessage::lines() {
    // Numbered texts, 0 for an empty line.
    constexpr int kPage[kLines] = {82, 0, 83, 84, 85, 86, 87, 0, 0, 88, 0, 89, 90};
    std::vector<std::string> out;
    for (int n : kPage) out.push_back(n == 0 ? std::string() : getTextData(n));
    return out;
}

double ModeTitleMessage::lineY(int i) {
    return platform::kStageHeight / 2 - kLines * 0.5 * kSize + i * kSize;
}

void ModeTitleMessage::init(const Post&) {
    beginVisit(now_);
    now_->group = gm.camera()->newGroup();
    now_->group->name = "title_message";
    const DrawEnv env = game.drawEnv();
    const auto page = lines();
    for (int i = 1; i <= kLines; ++i) {
        auto line = drawText(env, page[static_cast<std::size_t>(i - 1)], 0, 0, kSize,
                             platform::Color{255, 255, 255, 255}, TextStyle::Plain);
        line->name = "line_" + std::to_string(i);
        line->x = platform::kStageWidth / 2;
        line->y = lineY(i);
        now_->group->insert(line);
    }
}

void ModeTitleMessage::touch(const platform::TouchEvent& e) {
    if (e.phase == platform::TouchPhase::Ended) gm.setView(kNext);
}

void ModeTitleMessage::final() {
    // Without a visit there is no group to delete, so a call before init or a second call does
    // nothing.
    if (!now_) return;
    del(now_->group);
    now_.reset();
}

}  // namespace game
