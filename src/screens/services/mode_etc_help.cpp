/*
 * Shows help in two levels, a list of categories and then the topics of one, with pages and a
 * support view opened on top. A visit starts with its step at Categories, and init builds only the
 * layers. The first play then builds the list. A tap on a category or on the topics' back button
 * just stores the next step, so the old rows are deleted by a later play and not inside their own
 * tap listener.
 */
#include "screens/services/mode_etc_help.h"

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "rules/help_data.h"
#include "screens/services/etc_frame.h"

namespace game {

namespace {

using platform::Json;

std::shared_ptr<platform::Group> layer(platform::Group& parent, const char* name) {
    auto g = parent.newGroup();
    g->name = name;
    return g;
}

}  // namespace

std::string ModeEtcHelp::pageText(const Json& page) {
    return "【" + page.value("title", std::string()) + "】\n" + page.value("dis", std::string());
}

void ModeEtcHelp::init(const Post&) {
    beginVisit(now_);
    now_->gameGroup = gm.camera()->newGroup();
    now_->gameGroup->name = "etc_help";
    now_->bgGroup = layer(*now_->gameGroup, "bgGroup");
    now_->touchGroup = layer(*now_->gameGroup, "touchGroup");
    now_->scrollGroup = layer(*now_->gameGroup, "scrollGroup");
    now_->popGroup = layer(*now_->gameGroup, "popGroup");
    now_->topViewGroup = layer(*now_->gameGroup, "topViewGroup");
    now_->topViewBGroup = layer(*now_->gameGroup, "topViewBGroup");
    gm.nowLoadingGroup().stopFunc();
    drawEtcHeader(*this, *now_->topViewGroup, "image/home/title_etc_help.png");
    now_->scrollGroup->y = kListTop;
    setScrollLimits(*now_->scrollGroup, kListTop, kListBottom);
    setScrollFunc(game, now_->touchGroup, now_->scrollGroup);
}

// The step is copied and cleared before anything is built, so each request builds one list, and
// frames without a request do nothing.
void ModeEtcHelp::play(const platform::FrameEvent&) {
    const Step step = now_->step;
    now_->step = Step::Idle;
    if (step == Step::Categories) buildCategories();
    if (step == Step::Topics) buildTopics();
}

void ModeEtcHelp::buildList(const std::vector<RowLook>& rows) {
    // The old rows, any leftovers in popGroup and the previous back button go first. The header
    // sits in topViewGroup, which is left alone, so it stays across lists.
    allDelete(*now_->scrollGroup);
    allDelete(*now_->popGroup);
    allDelete(*now_->topViewBGroup);
    // Every list opens at its start.
    now_->scrollGroup->y = kListTop;
    setScrollLimits(*now_->scrollGroup, kListTop, kListBottom);
    const DrawEnv env = game.drawEnv();
    int k = 0;
    for (const RowLook& setup : rows) {
        ++k;
        auto row = setImage(env, *now_->scrollGroup, "image/home/list.png");
        row->name = "row_" + std::to_string(k);
        row->xScale = row->yScale = 0.5;
        // The same 0.5 as the scale, because rowY wants the height as shown.
        const double h = row->height() * 0.5;
        row->x = platform::kStageWidth / 2;
        // Rows end up h + 5 apart: with h = 40, row 1 is centred at 40 - 20 + 5 = 25 and row 2 at
        // 80 - 20 + 10 = 70.
        row->y = rowY(k, h);
        auto label = drawText(env, setup.label, 0, 0, 12, platform::Color{255, 255, 255, 255},
                              TextStyle::Plain);
        label->name = "label_" + std::to_string(k);
        now_->scrollGroup->insert(label);
        // A label wider than kLabelWidth is squeezed horizontally to fit, and a shorter one keeps
        // its size. Both start 100 left of the row's centre: a width of 120 puts the label's
        // centre at row->x - 40, while 250 is scaled by 0.8 to 200 and centred on the row.
        double w = label->contentWidth();
        if (w > kLabelWidth) {
            label->xScale = kLabelWidth / w;
            w = kLabelWidth;
        }
        label->x = row->x - kLabelWidth / 2 + w / 2;
        label->y = row->y;
        // Taps only, so a drag from a row still scrolls the list.
        auto onTap = setup.onTap;
        row->addTapListener([this, onTap](const platform::TapEvent&) {
            game.sound.play("sound/click.wav");
            if (onTap) onTap();
            return true;
        });
    }
    gm.nowLoadingGroup().stopFunc();
}

// Entry 0 of the help data is the index. An entry with a "list" array leads to its topics, and one
// without leads to the support page. If the index is not an array, the list is empty but the back
// button is still drawn.
void ModeEtcHelp::buildCategories() {
    std::vector<RowLook> rows;
    const Json index = getHelpData(0);
    if (index.is_array()) {
        for (const Json& entry : index) {
            RowLook setup{entry.value("name", std::string()), nullptr};
            if (entry.contains("list") && entry["list"].is_array()) {
                std::vector<int> ids;
                for (const Json& id : entry["list"]) {
                    // Ids that are not integers are skipped, so get<int> is called on numbers
                    // only.
                    if (id.is_number_integer()) ids.push_back(id.get<int>());
                }
                setup.onTap = [this, ids] {
                    now_->list = ids;
                    now_->step = Step::Topics;
                };
            } else {
                setup.onTap = [this] { openSupport(); };
            }
            rows.push_back(std::move(setup));
        }
    }
    buildList(rows);
    drawEtcBack(*this, *now_->topViewBGroup);
}

// Builds one row per id in now_->list, in that order, so the tapped category must have stored its
// ids before this step runs.
void ModeEtcHelp::buildTopics() {
    std::vector<RowLook> rows;
    for (int id : now_->list) {
        rows.push_back(
            {getHelpData(id).value("title", std::string()), [this, id] { openTopic(id); }});
    }
    buildList(rows);
    drawEtcBack(*this, *now_->topViewBGroup, [this] { now_->step = Step::Categories; });
}

void ModeEtcHelp::openTopic(int id) {
    const Json page = getHelpData(id);
    MessageContent content;
    content.souce = {pageText(page)};
    content.position = {DisplayProps{}};
    std::vector<MessageImage> images;
    if (page.contains("img") && page["img"].is_string()) {
        MessageImage img;
        img.name = "image/" + page["img"].get<std::string>() + ".png";
        img.props = {{"x", 160}, {"y", 240}};
        images.push_back(std::move(img));
    }
    // One entry even without a picture, to match the single text and single position above.
    content.souceImage = {std::move(images)};
    makeMessage(*this, std::move(content), std::nullopt, nullptr, kTextWidth);
}

// Hangs from the stage root and not from this visit's group, so final does not take it down; the
// close button does.
void ModeEtcHelp::openSupport() {
    // The support page over everything: a web view on a grey backdrop with a close button.
    auto& root = *game.platform.stage().root();
    auto group = root.newGroup();
    group->name = "support";
    auto backdrop = group->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                   platform::kStageWidth, platform::kStageHeight);
    backdrop->fill = platform::Color{100, 100, 100, 255};
    swallowTouches(*backdrop);
    auto& web = game.platform.webViews();
    const auto page =
        web.create(160, 250, 300, 380, [](const platform::WebUrlEvent&) { return true; });
    web.request(page, game.setting.supurl);
    auto close = setImage(game.drawEnv(), *group, "image/ui/batsu.png");
    close->name = "support_close";
    close->x = 295;
    close->y = 45;
    close->xScale = close->yScale = 0.5;
    // The group holds the button and the button holds this listener, so a strong pointer here
    // would form a cycle. With g and page copied and no use of this, closing does not depend on
    // the view.
    std::weak_ptr<platform::Group> weak = group;
    Game* g = &game;
    close->addTapListener([g, weak, page](const platform::TapEvent&) {
        g->sound.play("sound/click.wav");
        g->platform.webViews().remove(page);
        if (auto grp = weak.lock()) {
            allDelete(*grp);
            del(grp);
        }
        return true;
    });
}

// Without a visit there is nothing to drop, so a repeated call does nothing. The visit is reset
// last because the group is reached through it.
void ModeEtcHelp::final() {
    if (!now_) return;
    if (now_->gameGroup) allDelete(*now_->gameGroup);
    del(now_->gameGroup);
    now_.reset();
}

}  // namespace game
