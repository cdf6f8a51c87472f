/*
 * Spends gold and picked units to raise one target unit's limit by one. targetChosen records how
 * many materials the target needs, tapMaterial changes the picks, and the plates in drawHeader
 * lead through openPopup to commit. Handlers ask for a redraw by setting grid->step instead of
 * drawing themselves. commit changes memory at once through limitBreakChain and then runs the
 * chain, whose effect rebuilds the grid if the visit still exists.
 */
#include "screens/units/mode_over_limits.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "rules/unit_touch.h"
#include "screens/units/limit_break_rules.h"
#include "screens/units/unit_update.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};

// Shows the cap rather than the current level, since the cap is what a limit break changes: a cap
// of 40 reads MAX40.
std::string capLabel(const UnitRecord& u) {
    return "MAX" + std::to_string(getLvCap(u));
}

}  // namespace

// An unknown target returns a chain without steps and leaves memory untouched. The number of
// materials is not checked here; commit compares it with the required count first.
PaidChain ModeOverLimits::limitBreakChain(Game& game, std::int64_t target,
                                          const std::vector<std::int64_t>& materials,
                                          std::int64_t sum) {
    PlayState& s = game.state;
    PaidChain chain{"limitBreak"};
    const auto it = s.UNITS.find(std::to_string(target));
    if (it == s.UNITS.end()) return chain;
    std::vector<std::int64_t> used;
    // The target must never be its own material, and an index no longer in UNITS is dropped, so
    // the delete step names owned units only.
    for (std::int64_t index : materials)
        if (index != target && s.UNITS.contains(std::to_string(index))) used.push_back(index);
    // Read before memory changes, because the update step carries both values: a limit of 2 gives
    // 2 as the old value and 3 as the new one.
    const std::int64_t before = it->second.limit;
    chain.steps.push_back(goldPaidStep(s, sum));
    chain.steps.push_back(unitsDeleteStep(s.AID, used));
    // Erasing from the map leaves the iterator to the target valid, because the target was kept
    // out of the used list.
    for (std::int64_t index : used) s.UNITS.erase(std::to_string(index));
    it->second.limit = before + 1;
    chain.steps.push_back(unitUpdateStep(s.AID, target, {{"limit", FieldValue(before)}},
                                         {{"limit", FieldValue(before + 1)}}));
    return chain;
}

void ModeOverLimits::init(const Post&) {
    makeMenu(*this, "set");
    beginVisit(now);
    enterTargetGrid(std::nullopt, GridScreen::OverTarget, 85, "image/home/title_over_limit.png");
}

// The required count goes with the target, so a count from the last target can't be used for the
// next one.
void ModeOverLimits::dropTarget() {
    now->required = 0;
    TargetGridView::dropTarget();
}

void ModeOverLimits::targetChosen() {
    if (const UnitRecord* t = target()) now->required = limitBreakRequired(static_cast<int>(t->no));
}

void ModeOverLimits::build() {
    buildTargetGrid(GridScreen::OverTarget, GridScreen::OverMaterial, capLabel);
}

// The required count is passed as the cap on picks. Only an accepted tap asks for a new header;
// the grid itself is not rebuilt.
void ModeOverLimits::tapMaterial(const GridPiece& p) {
    const UnitRecord* t = target();
    if (t && toggleMaterial(p, limitBreakPrice(*t), now->required)) grid->step = GridStep::Header;
}

// Both ways out stop the loading overlay, so a new early return here has to stop it too.
void ModeOverLimits::drawHeader() {
    const DrawEnv env = game.drawEnv();
    resetViewB(*grid->headerTexts);
    drawUnitCount(*this, *grid->headerTexts, game.state.UNITS.size());
    auto put = [&](const std::string& text, double x, double y) {
        auto t = drawText(env, text, 0, 0, 12, std::nullopt, TextStyle::Plain);
        grid->headerTexts->insert(t);
        t->x = x;
        t->y = y;
        t->name = "guide";
    };
    const UnitRecord* t = target();
    if (!t) {
        put(game.text("over.pickTarget"), 160, 120);
        gm.nowLoadingGroup().stopFunc();
        return;
    }
    put(game.text("over.pickMaterials", {std::to_string(now->required)}), 160, 95);
    drawTargetPiece();
    drawLevelLabel(*this, *grid->headerTexts, capLabel(*t), 40, 122.5);
    auto arrow = setImage(env, *grid->headerTexts, "image/home/arrow_s.png");
    arrow->xScale = arrow->yScale = 0.5;
    arrow->x = 87;
    arrow->y = 125;
    drawPickPlates(now->required, choice->picks.qty >= now->required, [this] { openPopup(); });
    gm.nowLoadingGroup().stopFunc();
}

void ModeOverLimits::openPopup() {
    const DrawEnv env = game.drawEnv();
    popupFrame(*this, *grid->popup, "image/ui/window_m.png");
    auto text = drawText(env, game.text("over.confirm", {std::to_string(choice->picks.sum)}), 0, 0,
                         12, kDarkRed, TextStyle::Plain);
    grid->popup->insert(text);
    text->x = 162;
    // The y of a text is its centre, so the bottom edge stays at 170 and longer text grows
    // upwards: a height of 40 gives y 150.
    text->y = 170 - text->contentHeight() / 2;
    int i = 0;
    for (std::int64_t index : choice->picks.indexList) {
        const auto it = game.state.UNITS.find(std::to_string(index));
        if (it == game.state.UNITS.end()) continue;
        // The slot number advances only for units still owned, so a skipped one leaves no gap.
        const platform::Point c = popupPieceCentre(i++, 230);
        const int no = static_cast<int>(it->second.no);
        auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
        grid->popup->insert(piece);
        piece->x = c.x;
        piece->y = c.y;
        setTouchStatus(*this, piece, gm.status_view(), std::to_string(index));
        drawLevelLabel(*this, *grid->popup, "Lv" + std::to_string(it->second.lv), c.x, c.y);
    }
    auto question = drawText(env, game.text("units.sure"), 0, 0, 12, kDarkRed, TextStyle::Plain);
    grid->popup->insert(question);
    question->x = 160;
    question->y = 310;
    popupButton(*this, *grid->popup, "image/ui/ok.png", 160, 350, "popupOk", [this] { commit(); });
    popupButton(*this, *grid->popup, "image/ui/batsu.png", 295, 120, "popupClose",
                [this] { resetViewB(*grid->popup); });
}

// Checks the picks again, as UNITS may have changed since the popup was opened. The index is
// copied out because the effect runs later and looks the unit up afresh.
void ModeOverLimits::commit() {
    const UnitRecord* t = target();
    if (!t || choice->picks.qty < now->required ||
        !allOwned(game.state.UNITS, choice->picks.indexList))
        return;
    const std::int64_t index = t->index;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = limitBreakChain(game, index, choice->picks.indexList, choice->picks.sum);
    redrawHeader(*this, HeaderNumber::Gold);
    Game& g = game;
    // The effect reads the visit through this, so the view object must outlive the chain even when
    // the visit does not.
    chain.effects.push_back([&g, this, index] {
        g.gm().nowLoadingGroup().stopFunc();
        // The screen may have been left while the chain ran.
        if (!now) return;
        resetViewB(*grid->popup);
        drawUnitQty(*this);
        const auto it = g.state.UNITS.find(std::to_string(index));
        if (it != g.state.UNITS.end()) {
            const int cap = getLvCap(it->second);
            MessageContent message;
            message.souce = {g.text(
                "over.done",
                {lookupCharaData(static_cast<int>(it->second.no)).name, std::to_string(cap)})};
            makeMessage(*this, std::move(message));
            // At the top cap the choice is cleared, so the rebuild finds no target. Below it the
            // target stays chosen and the required count still holds, since it depends on the
            // character number alone.
            if (cap >= kLimitBreakTop) {
                choice->selectIndex.reset();
                now->required = 0;
            }
        }
        grid->dy = gridVariant(GridScreen::OverTarget).top;
        grid->step = GridStep::Build;
    });
    game.paidChains.run(std::move(chain));
}

// The visit is dropped last because dropTarget writes to it. A chain still running then finds it
// empty and leaves the screen alone.
void ModeOverLimits::final() {
    leaveTargetGrid();
    now.reset();
}

}  // namespace game
