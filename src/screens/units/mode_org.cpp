/*
 * Edits a working copy of the party in use and writes it to the game state only on OK. init()
 * copies the slots into `now->edit`; taps on units, slots and the clear button go through that
 * copy and either ask for a rebuild or, for units and slots, place the selection mark. build()
 * redraws the grid, the slots and the header from the copy. drawSlots() has to run before
 * drawHeaderTexts(), which reads the cost it adds up. commit() stores the copy, runs the chain
 * that saves it and leaves for the front screen.
 */
#include "screens/units/mode_org.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/rule_formulas.h"
#include "rules/unit_touch.h"

namespace game {

namespace {

constexpr double kSlotY = 120;
// The cost text, the OK and the clear button share this line.
constexpr double kLineY = 165;
constexpr double kOkX = 221.5;
constexpr double kButtonGap = 4;
constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};

// Each party has its own column in the "parties" row: number 3 is saved in "data3".
std::string partyColumn(std::int64_t partyno) {
    return "data" + std::to_string(partyno);
}

// Null when the party or master data isn't loaded, so callers have to test the result.
const PartySlots* partyInUse(Game& game) {
    if (!game.state.PARTY || !game.state.MASTERS) return nullptr;
    return game.state.PARTY->party(static_cast<int>(game.state.MASTERS->partyno));
}

}  // namespace

// Needs MASTERS to be set. The party row is the first step and the leader the second, each
// carrying its new and its old values. The leader fields in memory change here, but the party in
// memory doesn't: commit() has already written it.
PaidChain ModeOrg::commitChain(Game& game, const PartySlots& before, const PartySlots& after) {
    PlayState& s = game.state;
    const FieldList key{{"id", FieldValue(s.AID)}};
    const std::string column = partyColumn(s.MASTERS->partyno);
    PaidChain chain{"partySave"};
    chain.steps.push_back(ChainStep::save("parties", key, {{column, FieldValue(after.join())}},
                                          {{column, FieldValue(before.join())}}));
    std::int64_t leaderno = s.MASTERS->leaderno;
    std::int64_t leaderlv = s.MASTERS->leaderlv;
    // If the leader slot names no owned unit, the number and level already stored are kept.
    if (auto it = s.UNITS.find(after.slot(PartySlots::kLeaderSlot)); it != s.UNITS.end()) {
        leaderno = it->second.no;
        leaderlv = it->second.lv;
    }
    // This step reads the old leader from MASTERS, so it must be built before the assignments
    // further down overwrite those fields.
    ChainStep leader = ChainStep::save(
        "masters", key, {{"leaderno", FieldValue(leaderno)}, {"leaderlv", FieldValue(leaderlv)}},
        {{"leaderno", FieldValue(s.MASTERS->leaderno)},
         {"leaderlv", FieldValue(s.MASTERS->leaderlv)}});
    leader.autoTime = true;
    chain.steps.push_back(std::move(leader));
    s.MASTERS->leaderno = leaderno;
    s.MASTERS->leaderlv = leaderlv;
    return chain;
}

void ModeOrg::init(const Post&) {
    beginVisit(now);
    // With no party in use the copy keeps its default slots.
    if (const PartySlots* p = partyInUse(game)) now->edit.slots = *p;
    enterGrid(GridScreen::Org, 110, "image/home/title_org.png", [this] {
        now->edit.crip.reset();
        now->selectMark = del(now->selectMark);
    });
    const DrawEnv env = game.drawEnv();
    auto panel = setImage(env, *grid->header, "image/home/number_base.png");
    panel->xScale = panel->yScale = 0.5;
    panel->x = 70;
    panel->y = kLineY;
    auto clear = setImage(env, *grid->header, "image/home/org_clear.png");
    clear->xScale = clear->yScale = 0.5;
    clear->x = 283.7;
    clear->y = kLineY;
    clear->name = "clear";
    // Taken after scaling, as drawHeaderTexts() needs the edge as seen on screen: a content width
    // of 60 gives 283.7 - 30 = 253.7.
    now->clearLeft = clear->x - clear->contentWidth() / 2;
    clear->addTapListener([this](const platform::TapEvent&) {
        game.sound.play("sound/click.wav");
        if (now->edit.tapClear()) rebuild();
        return true;
    });
}

// Draws nothing itself. It drops the pending selection, notes the scroll position in `dy` and sets
// the step to Build; build() then puts the layer back at `dy`, so the list doesn't jump after a
// tap.
void ModeOrg::rebuild() {
    now->edit.crip.reset();
    grid->dy = grid->layer->y;
    grid->step = GridStep::Build;
}

void ModeOrg::build() {
    resetViewB(*grid->slots);
    resetViewB(*grid->headerTexts);
    now->selectMark = nullptr;
    grid->layer->y = grid->dy;
    GridBuild setup;
    setup.screen = GridScreen::Org;
    setup.sortKey = sortKeyAt(grid->sortCase);
    setup.layer = grid->layer;
    setup.statusLayer = gm.status_view();
    setup.costLabel = true;
    // Checks against the working copy, not the saved party, so the grid's marks follow edits that
    // aren't saved yet.
    setup.facts = [this](const UnitRecord& u) {
        GridUnitFacts f;
        f.inEditedParty = partyThisSetCheck(u.index, now->edit.slots);
        return f;
    };
    setup.onTap = [this](const GridPiece& p) {
        // True means the grid and slots need redrawing. Otherwise the tapped unit just gets the
        // mark, placed in the scrolling layer so that it moves with its piece.
        if (now->edit.tapFreeUnit(p.position, std::to_string(p.index))) {
            rebuild();
        } else {
            makeSelectMark(p.x, p.y, *grid->layer);
        }
    };
    buildGrid(*this, grid->unitList, setup);
    drawSlots();
    drawUnitCount(*this, *grid->headerTexts, game.state.UNITS.size());
    drawHeaderTexts();
    gm.nowLoadingGroup().stopFunc();
}

void ModeOrg::drawSlots() {
    const DrawEnv env = game.drawEnv();
    // Without lock data an empty map stands in. The conditional yields a temporary, which the
    // const reference keeps alive until the method ends.
    const auto& lock = game.state.LOCK ? *game.state.LOCK : std::map<std::string, bool>{};
    // Starts again from 0, since each rebuild adds up all the slots anew.
    now->partyCost = 0;
    for (int slot = 1; slot <= PartySlots::kSlotCount; ++slot) {
        const double x = gridPieceCentre(slot).x;
        const std::string& index = now->edit.slots.slot(slot);
        const auto it = game.state.UNITS.find(index);
        // A slot holding "0" or a unit no longer in UNITS shows the empty frame and adds nothing
        // to the cost.
        if (index == "0" || it == game.state.UNITS.end()) {
            auto empty = setImage(env, *grid->slots, "image/home/piece_non.png");
            empty->xScale = empty->yScale = 0.5;
            empty->x = x;
            empty->y = kSlotY;
            continue;
        }
        const UnitRecord& unit = it->second;
        const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
        auto piece = makeCharaPiece(env, UnitType::player, {static_cast<int>(unit.no), chara.atb});
        grid->slots->insert(piece);
        // Fits the piece to the grid size from its unscaled width; the test avoids dividing by 0.
        if (piece->width() > 0) piece->xScale = piece->yScale = kGridPiece / piece->width();
        piece->x = x;
        piece->y = kSlotY;
        setLongTouch(*this, piece, gm.status_view(), index);
        drawLevelLabel(*this, *grid->slots, "Lv" + std::to_string(unit.lv), x, kSlotY);
        drawCostLabel(*this, *grid->slots, chara.cost.value_or(0), x, kSlotY);
        if (lock.contains(index)) drawLockKey(*this, *grid->slots, x, kSlotY);
        now->partyCost += chara.cost.value_or(0);
    }
    // Slot taps land on transparent anchors over the slot pieces.
    for (int slot = 1; slot <= PartySlots::kSlotCount; ++slot) {
        // This second loop also covers the empty slots, which leave the first loop early, and it
        // puts the anchors above pieces and labels. Alpha 0 hides an anchor, so isHitTestable is
        // set to let it take taps all the same.
        auto anchor = grid->slots->newRect(gridPieceCentre(slot).x, kSlotY, kGridPiece, kGridPiece);
        anchor->alpha = 0;
        anchor->isHitTestable = true;
        anchor->name = "slot" + std::to_string(slot);
        anchor->addTapListener([this, slot](const platform::TapEvent&) {
            game.sound.play("sound/click.wav");
            if (now->edit.tapSlot(slot)) {
                rebuild();
            } else {
                makeSelectMark(gridPieceCentre(slot).x, kSlotY, *grid->slots);
            }
            return true;
        });
    }
}

void ModeOrg::drawHeaderTexts() {
    const DrawEnv env = game.drawEnv();
    const std::int64_t limit = getCost(game.state.MASTERS ? game.state.MASTERS->lv : 1);
    // Reaching the limit exactly is allowed: 50/50 passes, 51/50 turns the text red and blocks OK.
    const bool over = now->partyCost > limit;
    auto label =
        drawText(env, game.text("org.cost"), 0, 0, 12, over ? kRed : kDarkRed, TextStyle::Plain);
    grid->headerTexts->insert(label);
    // Text is placed by its centre, so half the width is added to keep the left edge at 30. The
    // value below subtracts half instead, which keeps its right edge at 125.
    label->x = 30 + label->contentWidth() / 2;
    label->y = kLineY;
    auto value = drawText(env, std::to_string(now->partyCost) + "/" + std::to_string(limit), 0, 0,
                          12, over ? kRed : kDarkRed, TextStyle::Plain);
    grid->headerTexts->insert(value);
    value->x = 125 - value->contentWidth() / 2;
    value->y = kLineY;
    value->name = "cost";
    const bool noLeader = now->edit.slots.slot(PartySlots::kLeaderSlot) == "0";
    auto badge = setImage(env, *grid->headerTexts, "image/home/leader.png");
    badge->xScale = badge->yScale = 0.5;
    badge->x = gridPieceCentre(PartySlots::kLeaderSlot).x;
    badge->y = kSlotY + 32;
    if (noLeader) badge->setFillColor(255, 0, 0);
    // OK needs at least one unit, a cost within the limit and a filled leader slot.
    now->okEnabled = !now->edit.partyAllEmptyCheck() && !over && !noLeader;
    auto ok = setImage(env, *grid->headerTexts, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = kOkX;
    ok->y = kLineY;
    ok->name = "ok";
    // A picture wider than the room before the clear button is shrunk to it, so neither takes
    // the other's taps.
    const double room = 2 * (now->clearLeft - kButtonGap - kOkX);
    // The OK is centred on kOkX, so its room is twice the distance to the clear button less the
    // gap. With the clear button's edge at 253.7 that is 2 * 28.2 = 56.4, and a picture 70 wide is
    // scaled by about 0.81. With no room at all the size is left alone.
    if (ok->contentWidth() > room && room > 0) {
        const double s = room / ok->contentWidth();
        ok->xScale *= s;
        ok->yScale *= s;
    }
    // A disabled OK is greyed and gets no tap handler, so commit() can't be reached from it.
    if (now->okEnabled) {
        Push(game, ok, [this](const platform::TapEvent&) { commit(); });
    } else {
        ok->setFillColor(100, 100, 100);
    }
}

// Removes the former mark first, so there is one at most. `x` and `y` are in the coordinates of
// `group`: the scrolling layer for units, the slots group for slots.
void ModeOrg::makeSelectMark(double x, double y, platform::Group& group) {
    now->selectMark = del(now->selectMark);
    auto cursor = makeSelectCursor(game.drawEnv());
    group.insert(cursor);
    if (cursor->width() > 0) cursor->xScale = cursor->yScale = kGridPiece / cursor->width();
    cursor->x = x;
    cursor->y = y;
    cursor->name = "selectMark";
    now->selectMark = cursor;
}

void ModeOrg::commit() {
    const PartySlots* current = partyInUse(game);
    // With no party loaded or nothing changed there is nothing to save, so the screen just
    // changes.
    if (!current || *current == now->edit.slots) {
        gm.setView(views::mode_org_front, std::nullopt, "downup");
        return;
    }
    // Has to be a copy: `current` points at the party that the next statement overwrites, and the
    // chain needs the old slots.
    const PartySlots before = *current;
    *game.state.PARTY->party(static_cast<int>(game.state.MASTERS->partyno)) = now->edit.slots;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = commitChain(game, before, now->edit.slots);
    Game& g = game;
    // Captures the game and not `this`, so the effect doesn't rely on this visit still being
    // there. It takes down the loading overlay shown before the chain, then changes the view; if
    // setView refuses, the view is requested instead.
    chain.effects.push_back([&g] {
        g.gm().nowLoadingGroup().stopFunc();
        if (!g.gm().setView(views::mode_org_front, std::nullopt, "downup"))
            g.gm().requestView(views::mode_org_front);
    });
    game.paidChains.run(std::move(chain));
}

// The callbacks set up in init() and build() read `now`, so the grid is left before it is dropped.
void ModeOrg::final() {
    leaveGrid();
    now.reset();
}

}  // namespace game
