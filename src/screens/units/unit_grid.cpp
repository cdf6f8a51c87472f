/*
 * Builds the scrolling unit grid that several screens share, with its header, sort button, marks
 * and picks. enterGrid makes the layers and the header, and then play moves one step per frame
 * from Load through Build and Header to Idle. A screen supplies facts about each unit; pieceState
 * turns them into listed, veiled and marked, and buildGrid draws the result. Changing the sort
 * saves it and sets the step back, so the same path redraws the grid. leaveGrid deletes the layers
 * and ends the visit.
 */
#include "screens/units/unit_grid.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/local_files.h"
#include "core/long_touch.h"
#include "core/motions.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/sort_dialog.h"
#include "core/view.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/sort_badge.h"
#include "rules/status_card.h"
#include "rules/unit_sort.h"
#include "rules/unit_touch.h"

namespace game {

namespace {

constexpr platform::Color kCostTint{200, 255, 200, 255};
constexpr double kVeilAlpha = 150.0 / 255;

std::string chosenName(std::int64_t index, std::string_view what) {
    return std::string(what) + std::to_string(index);
}

}  // namespace

// The target and material variants of one screen share a sort file, so a sort chosen in one phase
// also holds in the other. A GridScreen without a row makes at() throw, so a new screen needs an
// entry here.
const GridVariant& gridVariant(GridScreen screen) {
    static const std::map<GridScreen, GridVariant> table{
        {GridScreen::Org, {"sort_org", 195, 0, true, true}},
        {GridScreen::StrTarget, {"sort_str", 170, 0, false, true}},
        {GridScreen::StrMaterial, {"sort_str", 170, 10, false, true}},
        {GridScreen::OverTarget, {"sort_over", 170, 0, false, true}},
        {GridScreen::OverMaterial, {"sort_over", 170, 10, false, true}},
        {GridScreen::Evolution, {"sort_evol", 110, 0, true, true}},
        {GridScreen::Sale, {"sort_sale", 160, 10, true, true}},
        {GridScreen::Summary, {"sort_sm", 110, 0, true, false}},
    };
    return table.at(screen);
}

platform::Point gridPieceCentre(int position) {
    const int c = (position - 1) % 5 + 1;
    const int r = (position - 1) / 5;
    return {kGridGap * c + kGridPiece * (c - 0.5), kGridGap * r + kGridPiece * (r + 0.5)};
}

// Unlike gridPieceCentre, i counts from 0. For i = 6, c and r are both 2, so x is 14/3 plus two
// pieces and y is top plus 14/3 plus 1.5 pieces.
platform::Point popupPieceCentre(int i, double top) {
    const int c = i % 5 + 1;
    const int r = i / 5 + 1;  // the first row's top edge just below `top`
    return {7.0 / 3 * c + kGridPiece * c, 7.0 / 3 * r + kGridPiece * (r - 0.5) + top};
}

// A veiled piece gets no tap listener in buildGrid, so the rules here decide what can be chosen as
// well as what looks dark. A fact that a screen leaves unset in its facts function has no effect
// beyond its default.
PieceState pieceState(GridScreen screen, const GridUnitFacts& f) {
    PieceState s;
    s.partyMark = f.inAnyParty;
    switch (screen) {
        case GridScreen::Org:
            s.veiled = f.inEditedParty;
            // Replaces the mark set above: here it stands for the party being edited, not for
            // membership in any party.
            s.partyMark = f.inEditedParty;
            break;
        case GridScreen::StrTarget:
            s.veiled = f.atLevelCap;
            break;
        case GridScreen::StrMaterial:
            s.listed = !f.isTarget;
            s.veiled = f.inAnyParty || f.locked;
            break;
        case GridScreen::OverTarget:
            s.veiled = f.atLimitCap;
            break;
        case GridScreen::OverMaterial:
            s.listed = !f.isTarget;
            s.veiled = f.inAnyParty || f.locked || f.otherChara;
            break;
        case GridScreen::Evolution:
            s.veiled = f.locked || !f.canEvolve;
            break;
        case GridScreen::Sale:
            s.veiled = f.inAnyParty || f.locked;
            break;
        case GridScreen::Summary:
            break;
    }
    return s;
}

// Always gives a usable sort number, and repairs the file when its content is no good. The text
// "3x" parses to 3 but leaves the x over, so the value becomes 0, fails the range test and is
// saved as 1.
int readSortCase(LocalFiles& files, const std::string& file) {
    const std::optional<std::string> text = files.dataLoadSys(file);
    int value = 0;
    if (text) {
        const char* begin = text->data();
        const char* end = begin + text->size();
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // The test of ptr demands that the whole text is the number.
        if (ec != std::errc() || ptr != end) value = 0;
    }
    if (value < 1 || value > kSortKinds) {
        files.dataSaveSys(file, "1");
        return 1;
    }
    return value;
}

// Removal comes before the cap test, so with 10 of 10 chosen a chosen unit can still be taken
// back, while an eleventh is refused with nothing changed.
Picks::Toggle Picks::toggle(std::int64_t index, std::int64_t price, int cap) {
    const std::string key = std::to_string(index);
    if (selectList.erase(key) > 0) {
        selectCalc();
        return Toggle::Removed;
    }
    if (qty >= cap) return Toggle::Refused;
    selectList[key] = price;
    selectCalc();
    return Toggle::Added;
}

// Rebuilds the count, sum and index list from selectList, which alone holds the choice. Every
// change to selectList must be followed by this call, or the three go stale.
void Picks::selectCalc() {
    qty = static_cast<int>(selectList.size());
    sum = 0;
    indexList.clear();
    for (const auto& [key, price] : selectList) {
        sum += price;
        // The keys come from std::to_string in toggle, so std::stoll can read them back; a key
        // that is not a number would throw.
        indexList.push_back(std::stoll(key));
    }
}

void Picks::clear() {
    selectList.clear();
    selectCalc();
}

void shakePiece(platform::Tweens& tweens, const platform::ObjectPtr& piece, double gridX) {
    if (!platform::alive(piece)) return;
    // Puts the piece back in its column before the shake starts, in case an earlier shake left it
    // off centre.
    piece->x = gridX;
    // The pending tween holds the next step; the step itself holds only a weak
    // handle, so a shake cut short by the piece's removal leaves nothing behind.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<platform::DisplayObject> weak = piece;
    std::weak_ptr<std::function<void(std::size_t)>> self = step;
    *step = [&tweens, weak, gridX, self](std::size_t i) {
        auto p = weak.lock();
        // Ends the chain after the last move, or as soon as the piece is gone.
        if (i >= kShakeMoves.size() || !platform::alive(p)) return;
        platform::TweenParams t;
        // Each move is measured from gridX, not from where the piece is, so the offsets do not add
        // up.
        t.props = {{"x", gridX + kShakeMoves[i].dx}};
        t.time = kShakeMoves[i].ms;
        t.onComplete = [next = self.lock(), i] {
            if (next && *next) (*next)(i + 1);
        };
        tweens.to(p, std::move(t));
    };
    (*step)(0);
}

std::vector<UnitRecord> gridUnitList(const std::map<std::string, UnitRecord>& units,
                                     const std::string& sortKey,
                                     const std::map<std::string, bool>& lock,
                                     const std::function<bool(const UnitRecord&)>& keep) {
    std::vector<UnitRecord> list;
    list.reserve(units.size());
    for (const auto& [key, unit] : units) {
        UnitRecord copy = unit;
        std::int64_t index = 0;
        // The map key is taken as the unit's index, whatever the record itself holds. It is set
        // before keep runs, so a filter can compare u.index.
        std::from_chars(key.data(), key.data() + key.size(), index);
        copy.index = index;
        if (!keep || keep(copy)) list.push_back(std::move(copy));
    }
    // Sorting follows the filter, so only the kept units are ordered. The lock map takes part in
    // the sort, so it must be current when this is called.
    sortFunc(list, sortKey, lock);
    return list;
}

// Changes to LOCK that writeLock has not saved are lost here, and a reference to the old map must
// not be used after the call.
const std::map<std::string, bool>& reloadLock(View& view) {
    view.game.state.LOCK.reset();
    return loadLock(view.game);
}

// Only true entries are written. The grid tests for a key with contains, not for its value, so an
// unlocked unit must be absent, not stored as false. With LOCK unset an empty object is saved, so
// load it first.
void writeLock(Game& game) {
    platform::Json json = platform::Json::object();
    if (game.state.LOCK)
        for (const auto& [key, on] : *game.state.LOCK)
            if (on) json[key] = true;
    game.files.dataSaveSys("lock", json.dump());
}

// sortCase counts from 1; a number outside the list gives the first sort type instead of failing.
std::string sortKeyAt(int sortCase) {
    static const std::vector<SortType> types = getSortType();
    if (sortCase < 1 || sortCase > static_cast<int>(types.size())) return types.front().case_;
    return types[static_cast<std::size_t>(sortCase - 1)].case_;
}

void drawLevelLabel(View& view, platform::Group& group, const std::string& text, double x,
                    double y) {
    constexpr double spacing = 6;
    const double n = static_cast<double>(text.size());
    // Right edge 25 right of the centre, bottom edge 27 below it, whatever the glyphs' height:
    // lower, a label would reach into what stands under the token.
    auto label = group.newGroup();
    // The x passed moves left as the text grows, which keeps the right edge in place. For "Lv12",
    // n is 4 and the offset is 25 - 3 - 18 = 4.
    drawNumOld(view.game.drawEnv(), *label, text, x + 25 - spacing / 2 - (n - 1) * spacing, y + 24,
               NumAlign::Right, {.prefix = "lv_", .spacing = spacing, .scale = 0.4, .rgba = {}});
    // Shifts the whole label by what its bottom edge is off: drawn down to y + 29, it moves by -2.
    // Without glyphs there are no bounds to go by.
    if (label->numChildren() > 0) label->y = y + 27 - label->childBounds().yMax;
}

void drawCostLabel(View& view, platform::Group& group, int cost, double x, double y) {
    drawNumOld(view.game.drawEnv(), group, static_cast<double>(cost), x - 22, y - 20,
               NumAlign::Right, {.prefix = "lv_", .spacing = 6, .scale = 0.4, .rgba = kCostTint});
}

platform::ObjectPtr drawLockKey(View& view, platform::Group& group, double x, double y) {
    auto key = setImage(view.game.drawEnv(), group, "image/ui/key_s.png");
    key->xScale = key->yScale = 0.5;
    key->x = x + 18;
    key->y = y - 18;
    return key;
}

// Lays one piece per listed unit and returns them in grid order. The view must outlive the pieces,
// as their tap listeners hold a reference to it.
std::vector<GridPiece> buildGrid(View& view, const std::vector<UnitRecord>& list,
                                 const GridBuild& setup) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    auto& layer = *setup.layer;
    // Deletes all that hung on the layer before, including any group of marks, so such groups have
    // to be made again after this call.
    resetViewB(layer);
    const auto& lock = game.state.LOCK ? *game.state.LOCK : std::map<std::string, bool>{};
    const GridVariant& variant = gridVariant(setup.screen);
    std::vector<GridPiece> pieces;
    pieces.reserve(list.size());
    int position = 0;
    for (const UnitRecord& unit : list) {
        const GridUnitFacts facts = setup.facts ? setup.facts(unit) : GridUnitFacts{};
        const PieceState state = pieceState(setup.screen, facts);
        // Skipped before the position is counted, so a unit left out makes no hole in the grid.
        // From there on, positions no longer match the indexes of list.
        if (!state.listed) continue;
        ++position;
        const platform::Point c = gridPieceCentre(position);
        const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
        auto piece = makeCharaPiece(env, UnitType::player, {static_cast<int>(unit.no), chara.atb});
        layer.insert(piece);
        piece->x = c.x;
        piece->y = c.y;
        const std::string indexText = std::to_string(unit.index);
        piece->name = "unit_" + indexText;
        piece->vars["position"] = position;
        piece->vars["gridX"] = c.x;
        // The tap listener keeps its own copy, so the returned vector may be changed or dropped
        // without affecting taps.
        GridPiece gp{piece, position, unit.index, c.x, c.y, state.veiled};
        if (state.veiled) {
            auto veil = layer.newRect(c.x, c.y, kGridPiece, kGridPiece);
            veil->setFillColor(0, 0, 0);
            veil->alpha = kVeilAlpha;
            veil->name = "veil_" + indexText;
        } else if (setup.onTap) {
            piece->addTapListener([&view, gp, onTap = setup.onTap](const platform::TapEvent&) {
                view.game.sound.play("sound/click.wav");
                onTap(gp);
                return true;
            });
        }
        // Set on veiled pieces too: a unit that cannot be chosen can still be held where the
        // variant allows it.
        if (variant.hold) setLongTouch(view, piece, setup.statusLayer, indexText);
        drawLevelLabel(view, layer,
                       setup.levelText ? setup.levelText(unit) : "Lv" + std::to_string(unit.lv),
                       c.x, c.y);
        if (setup.costLabel) drawCostLabel(view, layer, chara.cost.value_or(0), c.x, c.y);
        // Not every sort key or unit has to yield a badge; an empty result leaves the place under
        // the token free.
        if (auto badge = drawSortAddView(env, game.state.UNITS, setup.sortKey, unit.index)) {
            layer.insert(badge);
            badge->x = c.x + 25 - badge->contentWidth() / 2;
            badge->y = c.y + 7 + badge->contentHeight() / 2;
        }
        if (lock.contains(indexText))
            drawLockKey(view, layer, c.x, c.y)->name = "lock_" + indexText;
        if (state.partyMark) {
            auto mark = setImage(env, layer, "image/home/organized.png");
            mark->xScale = mark->yScale = 0.5;
            mark->x = c.x;
            mark->y = c.y;
            mark->name = "organized_" + indexText;
            repeatMotionB(game.platform.tweens(), mark, 500, {{"alpha", 0.5}});
        }
        // Moved only now, after the listener has taken its copy.
        pieces.push_back(std::move(gp));
    }
    return pieces;
}

void markChosen(View& view, platform::Group& group, const GridPiece& piece) {
    auto veil = group.newRect(piece.x, piece.y, kGridPiece, kGridPiece);
    veil->setFillColor(0, 0, 0);
    veil->alpha = kVeilAlpha;
    // Both names carry the unit's index, and unmarkChosen finds the pair by them alone. The two
    // functions must build the names in the same way.
    veil->name = chosenName(piece.index, "chosenVeil_");
    auto check = setImage(view.game.drawEnv(), group, "image/ui/select.png");
    check->xScale = check->yScale = 0.5;
    check->x = piece.x + 20;
    check->y = piece.y - 15;
    check->name = chosenName(piece.index, "chosen_");
}

void unmarkChosen(platform::Group& group, std::int64_t index) {
    const std::string veil = chosenName(index, "chosenVeil_");
    const std::string check = chosenName(index, "chosen_");
    // Collected before removal, since removeSelf changes the children being walked. If the unit
    // has no marks, nothing happens.
    std::vector<platform::ObjectPtr> gone;
    for (const auto& child : group.children())
        if (child->name == veil || child->name == check) gone.push_back(child);
    for (auto& g : gone) g->removeSelf();
}

GridHeader buildGridHeader(View& view, platform::Group& group, double windowY,
                           const std::string& titleImage, std::function<void()> onBack,
                           const std::shared_ptr<platform::Group>& popup, GridScreen screen,
                           std::function<int()> sortCase, std::function<void(int)> onSort) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    GridHeader header;
    auto top = setImage(env, group, "image/home/top_window.png");
    // Stretches the image to the stage width: one 640 wide gets a scale of 0.5. The test avoids
    // dividing by zero for an image without a size.
    if (top->width() > 0) top->xScale = top->yScale = 320 / top->width();
    top->x = 160;
    top->y = windowY;
    swallowTouches(*top);
    if (screen != GridScreen::Summary) {
        // A touch that ends or is cancelled over the header also calls off a long touch still
        // waiting, so that it does not fire later. Summary goes without this listener.
        top->addTouchListener([&game](const platform::TouchEvent& e) {
            if (e.phase == platform::TouchPhase::Ended ||
                e.phase == platform::TouchPhase::Cancelled)
                cancelLongTouch(game);
            return true;
        });
    }
    header.topWindow = top;
    auto back = setImage(env, group, "image/ui/button_back.png");
    back->xScale = back->yScale = 0.5;
    back->x = 35;
    back->y = 70;
    back->name = "back";
    Push(game, back, [onBack = std::move(onBack)](const platform::TapEvent&) { onBack(); });
    auto plate = setImage(env, group, "image/home/title.png");
    plate->xScale = plate->yScale = 0.5;
    plate->x = 160;
    plate->y = 70;
    auto title = setImage(env, group, titleImage);
    title->xScale = title->yScale = 0.5;
    title->x = 160;
    title->y = 70;
    auto tile = setImage(env, group, "image/home/sort_base.png");
    tile->xScale = tile->yScale = 0.5;
    tile->x = 285;
    tile->y = 70;
    tile->name = "sort";
    const std::string file = gridVariant(screen).sortFile;
    tile->addTapListener([&view, popup, file, sortCase, onSort](const platform::TapEvent&) {
        std::vector<std::string> keys;
        for (const SortType& t : getSortType()) keys.push_back(t.case_);
        // sortCase is called at the tap, so the dialog opens on the current sort and not on the
        // one that held when the header was built.
        sortButton(view.game, popup, keys, sortCase(), [&view, popup, file, onSort](int position) {
            // The dialog is emptied and the choice saved before onSort runs, so the callback finds
            // the popup free and the file up to date.
            resetViewB(*popup);
            view.game.files.dataSaveSys(file, std::to_string(position));
            onSort(position);
        });
        return true;
    });
    auto label = setImage(env, group, "image/home/sort_" + sortKeyAt(sortCase()) + ".png");
    label->xScale = label->yScale = 0.5;
    label->x = 285;
    label->y = 70;
    header.sortLabel = label;
    return header;
}

void sortChange(View& view, GridHeader& header, int sortCase) {
    auto old = header.sortLabel;
    // Nothing to replace once the header has been deleted; the header's handle may outlast the
    // image itself.
    if (!platform::alive(old) || !old->parent()) return;
    platform::Group& group = *old->parent();
    auto label =
        setImage(view.game.drawEnv(), group, "image/home/sort_" + sortKeyAt(sortCase) + ".png");
    label->xScale = label->yScale = 0.5;
    // The place is copied from the old label, which is why it is removed only afterwards.
    label->x = old->x;
    label->y = old->y;
    old->removeSelf();
    header.sortLabel = label;
}

void drawUnitCount(View& view, platform::Group& group, std::size_t count) {
    Game& game = view.game;
    // Without player data the capacity shows as 0.
    const std::int64_t cap = game.state.PLAYERS ? game.state.PLAYERS->unit : 0;
    auto text = drawText(game.drawEnv(), std::to_string(count) + "/" + std::to_string(cap), 0, 0,
                         16, std::nullopt, TextStyle::Full);
    group.insert(text);
    // Keeps the right edge at 315 however many digits there are.
    text->x = 315 - text->contentWidth() / 2;
    text->y = 420;
    text->name = "unitCount";
}

void GridView::enterGrid(GridScreen screen, double windowY, const std::string& titleImage,
                         std::function<void()> afterSort) {
    GridVisit& g = beginVisit(grid);
    auto& camera = *gm.camera();
    // Made from the background up to the popup, so the order of this list matters. leaveGrid names
    // the same seven, and a layer added here must be added there too.
    for (auto* layer : {&g.bg, &g.catcher, &g.layer, &g.header, &g.headerTexts, &g.slots, &g.popup})
        *layer = camera.newGroup();
    const GridVariant& v = gridVariant(screen);
    // Must be read before the header is built, because the header draws its sort label from it.
    g.sortCase = readSortCase(game.files, v.sortFile);
    gm.nowLoadingGroup().stopFunc();
    g.dy = v.top;
    g.layer->y = v.top;
    setScrollLimits(*g.layer, v.top, kGridBottom);
    setScrollFunc(game, g.catcher, g.layer);
    g.sortTile = buildGridHeader(
        *this, *g.header, windowY, titleImage, [this] { back(); }, g.popup, screen,
        [this] { return grid->sortCase; },
        [this, reload = v.reloadOnSort, afterSort = std::move(afterSort)](int position) {
            // Set first, since the rebuild takes its sort key from here. Load is needed where the
            // list is sorted in the load step; Build alone will do where build() makes the list
            // itself, as buildTargetGrid does.
            grid->sortCase = position;
            sortChange(*this, grid->sortTile, position);
            if (afterSort) afterSort();
            grid->step = reload ? GridStep::Load : GridStep::Build;
        });
}

// Does at most one step per frame, so a loading display started in one step can appear before the
// next begins. Idle waits until something sets the step back.
void GridView::play(const platform::FrameEvent&) {
    switch (grid->step) {
        case GridStep::Load:
            loadStep();
            // Set after loadStep, so a step chosen inside loadStep would be overwritten.
            grid->step = GridStep::Build;
            break;
        case GridStep::Build:
            // Set before build(), unlike in the Load step, so build() may choose another step and
            // have it kept. The Header step does the same for drawHeader().
            grid->step = GridStep::Header;
            build();
            break;
        case GridStep::Header:
            grid->step = GridStep::Idle;
            drawHeader();
            break;
        case GridStep::Idle:
            break;
    }
}

void GridView::back() {
    gm.setView(views::mode_org_front, std::nullopt, "downup");
}

void GridView::loadUnits(const std::function<bool(const UnitRecord&)>& keep) {
    // Left running when this returns; the screen's build has to stop it, as ModeSummary::build
    // does.
    gm.nowLoadingGroup().playFunc();
    // The locks are read again before the list is made, because the sort uses them.
    const auto& lock = reloadLock(*this);
    grid->unitList = gridUnitList(game.state.UNITS, sortKeyAt(grid->sortCase), lock, keep);
}

// Does nothing if the grid was never entered or has already been left, so a second call is
// harmless. The layers are deleted before grid is reset, since the handles to them live in it.
void GridView::leaveGrid() {
    if (!grid) return;
    for (auto* layer : {&grid->bg, &grid->catcher, &grid->layer, &grid->header, &grid->headerTexts,
                        &grid->slots, &grid->popup}) {
        if (*layer) allDelete(**layer);
        del(*layer);
    }
    grid.reset();
}

}  // namespace game
