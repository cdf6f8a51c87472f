/*
 * Runs a grid in two phases, first choosing a target and then the units to spend on it. Whether
 * choice->selectIndex is set decides the phase: it picks the grid variant, what a tap does and
 * what the back button does. A change of phase only sets grid->step to Build, and the next frame's
 * build draws the grid anew. enterTargetGrid must run before the other methods, since they use the
 * choice and the grid it makes, and leaveTargetGrid drops both.
 */
#include "screens/units/target_grid.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/unit_growth.h"
#include "rules/unit_touch.h"
#include "screens/units/limit_break_rules.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};

}  // namespace

void popupFrame(View& view, platform::Group& group, const std::string& windowImage) {
    resetViewB(group);
    auto veil = group.newRect(160, 240, 320, 480);
    veil->setFillColor(0, 0, 0);
    veil->alpha = 150.0 / 255;
    swallowTouches(*veil);
    auto window = setImage(view.game.drawEnv(), group, windowImage);
    window->xScale = window->yScale = 0.5;
    window->x = 160;
    window->y = 240;
}

// An empty list passes, so a caller that needs at least one material has to check that itself.
bool allOwned(const std::map<std::string, UnitRecord>& units,
              const std::vector<std::int64_t>& indexes) {
    for (std::int64_t index : indexes)
        if (!units.contains(std::to_string(index))) return false;
    return true;
}

std::shared_ptr<platform::Group> putText(const DrawEnv& env, platform::Group& group,
                                         const std::string& text, double size,
                                         std::optional<platform::Color> colour, double x, double y,
                                         const std::string& name) {
    auto t = drawText(env, text, 0, 0, size, colour, TextStyle::Plain);
    group.insert(t);
    t->x = x;
    t->y = y;
    t->name = name;
    return t;
}

platform::ObjectPtr popupButton(View& view, platform::Group& group, const std::string& image,
                                double x, double y, const std::string& name,
                                std::function<void()> onTap) {
    auto button = setImage(view.game.drawEnv(), group, image);
    button->xScale = button->yScale = 0.5;
    button->x = x;
    button->y = y;
    button->name = name;
    Push(view.game, button, [onTap = std::move(onTap)](const platform::TapEvent&) { onTap(); });
    return button;
}

void TargetGridView::loadStep() {
    gm.nowLoadingGroup().playFunc();
    reloadLock(*this);
}

void TargetGridView::enterTargetGrid(std::optional<std::int64_t> index, GridScreen targetScreen,
                                     double windowY, const std::string& titleImage) {
    beginVisit(choice).selectIndex = index;
    // target() looks the index up in UNITS, so an index whose unit is gone starts the visit in the
    // target phase instead of a material phase without a target.
    if (!target()) choice->selectIndex.reset();
    choice->targetScreen = targetScreen;
    enterGrid(targetScreen, windowY, titleImage);
    // Can only be made once enterGrid has created the layer. buildTargetGrid replaces it on each
    // build.
    choice->marks = grid->layer->newGroup();
}

void TargetGridView::leaveTargetGrid() {
    leaveGrid();
    choice.reset();
}

void TargetGridView::back() {
    if (!choice->selectIndex) {
        GridView::back();
        return;
    }
    dropTarget();
}

void TargetGridView::dropTarget() {
    choice->selectIndex.reset();
    // The new grid starts from its top position, not from where the previous one was scrolled to.
    grid->dy = gridVariant(choice->targetScreen).top;
    grid->step = GridStep::Build;
}

// Gives null both without a choice and when the chosen unit is no longer owned. The pointer leads
// into UNITS, so it must not be used after that unit is erased.
const UnitRecord* TargetGridView::target() const {
    if (!choice || !choice->selectIndex) return nullptr;
    const auto it = game.state.UNITS.find(std::to_string(*choice->selectIndex));
    return it == game.state.UNITS.end() ? nullptr : &it->second;
}

void TargetGridView::buildTargetGrid(GridScreen targetScreen, GridScreen materialScreen,
                                     std::function<std::string(const UnitRecord&)> levelText) {
    choice->targetScreen = targetScreen;
    grid->layer->y = grid->dy;
    // Each build starts with no picks, because buildGrid empties the layer and the marks go with
    // it. Keeping the picks would leave units chosen without a visible mark.
    choice->picks.clear();
    const auto& lock = game.state.LOCK ? *game.state.LOCK : reloadLock(*this);
    const std::optional<std::int64_t> chosen = choice->selectIndex;
    // The target is filtered out before the grid is laid, so its place is filled by the next unit.
    // The key is read from grid->sortCase on each build, so a changed sort needs no other reload
    // here.
    grid->unitList =
        gridUnitList(game.state.UNITS, sortKeyAt(grid->sortCase), lock,
                     [chosen](const UnitRecord& u) { return !chosen || u.index != *chosen; });
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    const UnitRecord* t = target();
    // Stays 0 in the target phase; the otherChara fact it leads to is only looked at in the
    // OverMaterial variant.
    const std::int64_t targetNo = t ? t->no : 0;
    GridBuild setup;
    setup.screen = t ? materialScreen : targetScreen;
    setup.sortKey = sortKeyAt(grid->sortCase);
    setup.layer = grid->layer;
    setup.statusLayer = gm.status_view();
    // Holds references to locals of this method. That works because buildGrid calls it while it
    // runs and puts only onTap into listeners; it must not be kept for later.
    setup.facts = [&parties, &lock, targetNo](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        f.locked = lock.contains(std::to_string(u.index));
        f.atLevelCap = u.lv >= getLvCap(u);
        f.atLimitCap = getLvCap(u) >= kLimitBreakTop;
        f.otherChara = u.no != targetNo;
        return f;
    };
    setup.levelText = std::move(levelText);
    setup.onTap = [this](const GridPiece& p) {
        // The phase is tested at the moment of the tap. The first tap makes the piece the target,
        // tells the subclass through targetChosen and asks for a rebuild; later taps go to
        // tapMaterial.
        if (!choice->selectIndex) {
            choice->selectIndex = p.index;
            targetChosen();
            grid->dy = gridVariant(choice->targetScreen).top;
            grid->step = GridStep::Build;
            return;
        }
        tapMaterial(p);
    };
    buildGrid(*this, grid->unitList, setup);
    // Made after buildGrid, which would otherwise delete it while emptying the layer. As a child
    // of the layer it scrolls together with the pieces it marks.
    choice->marks = grid->layer->newGroup();
}

// Picks decides first and the drawing follows its answer, so the marks and the picks stay in step.
// The caller redraws its plates on true; a refusal changes neither the count nor the sum.
bool TargetGridView::toggleMaterial(const GridPiece& p, std::int64_t price, int cap) {
    switch (choice->picks.toggle(p.index, price, cap)) {
        case Picks::Toggle::Added:
            markChosen(*this, *choice->marks, p);
            return true;
        case Picks::Toggle::Removed:
            unmarkChosen(*choice->marks, p.index);
            return true;
        case Picks::Toggle::Refused:
            // Passes the piece's grid x, so a second shake during the first still ends in the
            // right column.
            shakePiece(game.platform.tweens(), p.piece, p.x);
            return false;
    }
    return false;
}

void TargetGridView::drawTargetPiece() {
    const UnitRecord* t = target();
    if (!t) return;
    const int no = static_cast<int>(t->no);
    auto piece = makeCharaPiece(game.drawEnv(), UnitType::player, {no, lookupCharaData(no).atb});
    grid->headerTexts->insert(piece);
    piece->x = 40;
    piece->y = 122.5;
    piece->name = "target";
    setTouchStatus(*this, piece, gm.status_view(), std::to_string(t->index));
    // With LOCK unset the target is drawn without a key.
    const auto& lock = game.state.LOCK ? *game.state.LOCK : std::map<std::string, bool>{};
    if (lock.contains(std::to_string(t->index))) drawLockKey(*this, *grid->headerTexts, 40, 122.5);
}

void TargetGridView::drawPickPlates(int cap, bool enabled, std::function<void()> onOk) {
    const DrawEnv env = game.drawEnv();
    // Right edge for the numbers. A plate 136 wide gives 110 + 136 - 6 = 240, the same as this
    // starting value, which stays in use when the image has no width.
    double edge = 240;
    for (const double y : {115.0, 135.0}) {
        auto plate = setImage(env, *grid->headerTexts, "image/home/number_base.png");
        plate->xScale = plate->yScale = 0.5;
        plate->x = 110 + plate->contentWidth() / 2;
        plate->y = y;
        if (plate->contentWidth() > 0) edge = 110 + plate->contentWidth() - 6;
    }
    // Without player data the gold counts as 0, so any positive sum shows red and OK stays grey.
    const std::int64_t gold = game.state.PLAYERS ? game.state.PLAYERS->gold : 0;
    const platform::Color qtyColour = choice->picks.qty >= cap ? kRed : kDarkRed;
    const platform::Color sumColour = choice->picks.sum > gold ? kRed : kDarkRed;
    auto put = [&](const std::string& text, double size, platform::Color colour, double x, double y,
                   bool right, const char* name) {
        auto g = drawText(env, text, 0, 0, size, colour, TextStyle::Plain);
        grid->headerTexts->insert(g);
        // A text's x is its centre, so half the width is taken off to align its right edge, or
        // added to align its left.
        g->x = right ? x - g->contentWidth() / 2 : x + g->contentWidth() / 2;
        g->y = y;
        g->name = name;
    };
    put(game.text("units.picked"), 12, qtyColour, 116, 115, false, "");
    put(std::to_string(choice->picks.qty) + "/" + std::to_string(cap), 12, qtyColour, edge, 115,
        true, "qty");
    put(game.text("units.cost"), 12, sumColour, 116, 135, false, "");
    put("Gold", 10, sumColour, edge, 135, true, "");
    // The 26 leaves room for the word Gold, which ends at the same edge.
    put(std::to_string(choice->picks.sum), 12, sumColour, edge - 26, 135, true, "sum");
    auto ok = setImage(env, *grid->headerTexts, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = 275;
    ok->y = 125;
    ok->name = "ok";
    // The grey button gets no listener at all. Because the state is fixed when drawn, the plates
    // must be drawn again after each change of the picks.
    if (!enabled || choice->picks.qty == 0 || choice->picks.sum > gold) {
        ok->setFillColor(100, 100, 100);
    } else {
        Push(game, ok, [onOk = std::move(onOk)](const platform::TapEvent&) { onOk(); });
    }
}

}  // namespace game
