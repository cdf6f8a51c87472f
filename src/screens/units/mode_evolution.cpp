/*
 * Runs the evolution screen: a grid of the units that have an evolution, a popup for the tapped
 * one, and the commit that carries it out. loadStep counts the units, layGrid uses those counts to
 * veil pieces, and openPopup stores the chosen materials and the verdict in now. commit reads them
 * from there, has evolutionChain change the state in memory and build the matching server steps,
 * and hands these to the paid-chain runner. What follows the evolution waits in the chain's
 * effect.
 */
#include "screens/units/mode_evolution.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/motions.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/main_hud.h"
#include "rules/party_rules.h"
#include "rules/player_resources.h"
#include "rules/status_card.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "rules/unit_touch.h"
#include "screens/units/target_grid.h"
#include "screens/units/unit_update.h"

namespace game {

namespace {

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};
// The alpha property runs from 0 to 1, unlike the 0 to 255 of the colours, so this is about 0.59.
constexpr double kVeilAlpha = 150.0 / 255;

bool hasEvol(const UnitRecord& u) {
    return lookupCharaData(static_cast<int>(u.no)).evol.has_value();
}

}  // namespace

// Applies the evolution to UNITS and returns the steps that bring the server to the same state:
// pay the gold, delete the materials, change the unit. An unknown index or a character without an
// evolution gives a chain without steps and changes nothing. Gold and level are not checked here,
// so the caller must have done that.
PaidChain ModeEvolution::evolutionChain(Game& game, std::int64_t index,
                                        const std::vector<std::int64_t>& materials) {
    PlayState& s = game.state;
    PaidChain chain{"evolution"};
    const auto it = s.UNITS.find(std::to_string(index));
    if (it == s.UNITS.end()) return chain;
    const CharaRecord chara = lookupCharaData(static_cast<int>(it->second.no));
    if (!chara.evol) return chain;
    std::vector<std::int64_t> used;
    // Leaves out the unit itself, which would otherwise be deleted by its own evolution, and
    // indexes that are no longer owned.
    for (std::int64_t m : materials)
        if (m != index && s.UNITS.contains(std::to_string(m))) used.push_back(m);
    // A copy taken before the record is overwritten, because the update step needs the old level,
    // number and experience as well as the new ones.
    const UnitRecord before = it->second;
    chain.steps.push_back(goldPaidStep(s, evolutionCost(chara.no)));
    chain.steps.push_back(unitsDeleteStep(s.AID, used));
    // Erasing from a map leaves iterators to other entries valid, and index was kept out of used,
    // so it can still be written through below.
    for (std::int64_t m : used) s.UNITS.erase(std::to_string(m));
    it->second.no = chara.evol->after;
    it->second.lv = 1;
    it->second.exp = 0;
    chain.steps.push_back(unitUpdateStep(
        s.AID, index,
        {{"lv", FieldValue(before.lv)},
         {"no", FieldValue(before.no)},
         {"exp", FieldValue(before.exp)}},
        {{"lv", FieldValue(1)}, {"no", FieldValue(chara.evol->after)}, {"exp", FieldValue(0)}}));
    return chain;
}

// The order matters: beginVisit sets up now, and enterGrid provides the grid whose popup group
// receives popupTexts.
void ModeEvolution::init(const Post&) {
    game.bgm.loadPlay("sound/bgm_home.wav", 20);
    makeMenu(*this, "set");
    beginVisit(now);
    enterGrid(GridScreen::Evolution, 60, "image/home/title_evolution.png");
    now->popupTexts = grid->popup->newGroup();
}

// hasEvol is the filter, so units without an evolution never reach the grid. The counts are taken
// after loading and serve both the veils of the grid and the held numbers of the popup. A missing
// PARTY counts as no parties.
void ModeEvolution::loadStep() {
    loadUnits(hasEvol);
    now->counts =
        countUnits(game.state.UNITS, game.state.PARTY.value_or(PartyList{}), *game.state.LOCK);
}

void ModeEvolution::build() {
    layGrid();
    gm.nowLoadingGroup().stopFunc();
}

// Empties the layer before drawing, so a second call replaces the grid. With no units to show, a
// text takes its place and no grid is built.
void ModeEvolution::layGrid() {
    grid->layer->y = grid->dy;
    resetViewB(*grid->layer);
    if (grid->unitList.empty()) {
        auto text = drawText(game.drawEnv(), game.text("evolution.none"), 0, 0, 15, std::nullopt,
                             TextStyle::Shadow);
        grid->layer->insert(text);
        text->x = 160;
        text->y = 100;
        text->name = "noUnits";
        return;
    }
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    const auto& lock = *game.state.LOCK;
    GridBuild setup;
    setup.screen = GridScreen::Evolution;
    setup.sortKey = sortKeyAt(grid->sortCase);
    setup.layer = grid->layer;
    setup.statusLayer = gm.status_view();
    // parties is a local captured by reference, so this function must not be called after layGrid
    // has returned.
    setup.facts = [this, &parties, &lock](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        f.locked = lock.contains(std::to_string(u.index));
        // evolCheck must be told whether the unit is free by the same rule countUnits used, or it
        // would take the unit off a count that never held it.
        f.canEvolve = evolCheck(u, now->counts, freeUnit(u.index, parties, lock));
        return f;
    };
    setup.onTap = [this](const GridPiece& p) { openPopup(p.index); };
    // Pieces without a veil are skipped here; onTap above is meant for those.
    for (const GridPiece& p : buildGrid(*this, grid->unitList, setup)) {
        if (!p.veiled) continue;
        // Veiled pieces open their popup too, which says why nothing can be done.
        p.piece->addTapListener([this, index = p.index](const platform::TapEvent&) {
            game.sound.play("sound/click.wav");
            openPopup(index);
            return true;
        });
    }
}

// Rebuilds the popup for one unit from the present state. It draws the unit before and after, the
// materials and the cost, and stores popupIndex, picks, indexList and possible for commit. An
// index no longer owned, or a character without an evolution, opens nothing.
void ModeEvolution::openPopup(std::int64_t index) {
    const auto it = game.state.UNITS.find(std::to_string(index));
    if (it == game.state.UNITS.end()) return;
    const UnitRecord unit = it->second;
    const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
    if (!chara.evol) return;
    const DrawEnv env = game.drawEnv();
    resetViewB(*now->popupTexts);
    now->popupIndex = index;
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    // The lock list can be absent by now and is then loaded again, as the choice of materials
    // depends on it.
    const auto& lock = game.state.LOCK ? *game.state.LOCK : reloadLock(*this);
    const bool locked = lock.contains(std::to_string(index));
    const int lvmax = chara.lvmax.value_or(0);
    now->picks = chooseEvolMaterials(unit, game.state.UNITS, parties, lock);
    now->indexList = evolIndexList(now->picks);
    const std::int64_t gold = game.state.PLAYERS ? game.state.PLAYERS->gold : 0;
    const std::int64_t cost = evolutionCost(chara.no);
    // Decides below between a working and a grey OK, and commit tests it again.
    now->possible = evolutionPossible(unit, locked, now->picks, gold);

    auto& g = *now->popupTexts;
    popupFrame(*this, g, "image/ui/window_m.png");
    auto put = [&](const std::string& text, double size, std::optional<platform::Color> colour,
                   double x, double y, const std::string& name = "") {
        return putText(env, g, text, size, colour, x, y, name);
    };
    auto veilOver = [&](double x, double y) {
        auto v = g.newRect(x, y, kGridPiece, kGridPiece);
        v->setFillColor(0, 0, 0);
        v->alpha = kVeilAlpha;
        return v;
    };

    // Before.
    put(game.text("evolution.before"), 12, kDarkRed, 100, 145);
    auto before = makeCharaPiece(env, UnitType::player, {chara.no, chara.atb});
    g.insert(before);
    before->x = 100;
    before->y = 180;
    before->name = "before";
    setTouchStatus(*this, before, gm.status_view(), std::to_string(index));
    // Each character past the first moves the start 6 to the left, so the right edge stays put:
    // "Lv5" starts at x 110 and "Lv12" at 104. The label is red while the level is below lvmax.
    const std::string lvText = "Lv" + std::to_string(unit.lv);
    // Placed as the grid's level labels: right edge 25 right of the centre.
    drawNumOld(env, g, lvText, 100 + 25 - 3 - 6.0 * (static_cast<double>(lvText.size()) - 1),
               180 + 24, NumAlign::Right,
               {.prefix = "lv_",
                .spacing = 6,
                .scale = 0.4,
                .rgba = unit.lv >= lvmax ? std::optional<platform::Color>{}
                                         : std::optional<platform::Color>{kRed}});
    if (locked || unit.lv < lvmax) veilOver(100, 180)->name = "beforeVeil";
    if (locked) {
        auto key = drawLockKey(*this, g, 100, 180);
        key->name = "beforeKey";
        flashing(game.platform.tweens(), key);
    }

    // After.
    const int after = chara.evol->after;
    const CharaRecord next = lookupCharaData(after);
    put(game.text("evolution.after"), 12, kDarkRed, 220, 145);
    auto afterPiece = makeCharaPiece(env, UnitType::player, {after, next.atb});
    g.insert(afterPiece);
    afterPiece->x = 220;
    afterPiece->y = 180;
    afterPiece->name = "after";
    // A character the player has not had yet is shown as a dark shape. The piece may have no chara
    // image, hence the second test.
    if (!game.state.BOOKS.count(std::to_string(after)) && afterPiece->chara) {
        afterPiece->chara->setFillColor(25, 25, 25);
        afterPiece->name = "afterSilhouette";
    }
    // Shows the evolved character at level 1, the level evolutionChain gives it. No such unit is
    // owned yet, so its values are made from the character number.
    afterPiece->addTapListener([this, after](const platform::TapEvent&) {
        const UnitParams params = makeParams(game.platform.random(), UnitType::player,
                                             UnitEntry{after, 1, std::nullopt}, 1);
        auto layer = gm.status_view();
        makeStatusWindow(*this, params, layer, StatusMode::Evolution,
                         [layer] { resetViewB(*layer); });
        return true;
    });
    auto arrow = setImage(env, g, "image/home/arrow_s.png");
    // The negative scale mirrors the arrow image.
    arrow->xScale = -0.5;
    arrow->yScale = 0.5;
    arrow->x = 160;
    arrow->y = 180;

    // Materials, centred on x 160.
    put(game.text("evolution.materials"), 12, kDarkRed, 160, 220);
    const int n = static_cast<int>(now->picks.size());
    const int perRow = std::min(n, 5);
    // Pieces are 51 wide with a gap of 1. Three materials give 155, which puts their centres at x
    // 108, 160 and 212. Past five, a second row starts at the same left edge, so a shorter one is
    // not centred by itself.
    const double rowWidth = 51.0 * perRow + (perRow - 1);
    for (int i = 0; i < n; ++i) {
        const EvolPick& pick = now->picks[static_cast<std::size_t>(i)];
        const int c = i % 5 + 1;
        const int r = i / 5;
        const double x = 51 * (c - 0.5) + (c - 1) + 160 - rowWidth / 2;
        const double y = 7.0 / 3 * r + 51 * (r - 0.5) + 280;
        const CharaRecord m = lookupCharaData(pick.no);
        auto piece = makeCharaPiece(env, UnitType::player, {pick.no, m.atb});
        g.insert(piece);
        piece->x = x;
        piece->y = y;
        piece->name = "mat_" + std::to_string(i + 1);
        // An entry without any unit still shows its character, but has no level and no status
        // window to open.
        if (pick.unit) {
            drawLevelLabel(*this, g, "Lv" + std::to_string(pick.unit->lv), x, y);
            setTouchStatus(*this, piece, gm.status_view(), std::to_string(pick.unit->index));
        }
        // Counts bound units too, so a material can be veiled although the number held is above
        // zero.
        const auto total = now->counts.noQtyTotalList.find(std::to_string(pick.no));
        const int held = total == now->counts.noQtyTotalList.end() ? 0 : total->second;
        put(game.text("evolution.held", {std::to_string(held)}), 10, kDarkRed, x, y + 32);
        if (!pick.free()) veilOver(x, y)->name = "matVeil_" + std::to_string(i + 1);
        // A unit that is both in a party and locked shows only the party mark.
        if (pick.unit && pick.inParty) {
            auto mark = setImage(env, g, "image/home/organized.png");
            mark->xScale = mark->yScale = 0.5;
            mark->x = x;
            mark->y = y;
            repeatMotionB(game.platform.tweens(), mark, 500, {{"alpha", 0.5}});
        } else if (pick.unit && pick.locked) {
            drawLockKey(*this, g, x, y);
        }
    }

    // Cost, notes and OK.
    auto plate = setImage(env, g, "image/home/number_base.png");
    plate->xScale = plate->yScale = 0.5;
    // Left of OK, which stands at (225, 350).
    constexpr double kPlateX = 110;
    plate->x = kPlateX;
    plate->y = 348;
    const platform::Color costColour = gold < cost ? kRed : kDarkRed;
    const double left = kPlateX - plate->contentWidth() / 2;
    const double right = kPlateX + plate->contentWidth() / 2;
    auto label = put(game.text("units.cost"), 12, costColour, 0, 348);
    // The texts are created at x 0 and moved afterwards, because their widths are known only once
    // they exist. All three are set against the edges of the plate, so a longer cost grows to the
    // left.
    label->x = left + 6 + label->contentWidth() / 2;
    auto goldText = put("Gold", 10, costColour, 0, 348);
    goldText->x = right - 6 - goldText->contentWidth() / 2;
    auto costText = put(std::to_string(cost), 12, costColour, 0, 348, "cost");
    costText->x = right - 34 - costText->contentWidth() / 2;
    if (now->possible) {
        put(game.text("evolution.noteLevelOne"), 10, kRed, 160, 305, "note1");
        put(game.text("evolution.noteSkills"), 10, kRed, 160, 320, "note2");
    } else {
        put(game.text("evolution.noteNeedMax"), 10, kRed, 160, 305, "note1");
        put(game.text("evolution.noteLocked"), 10, kRed, 160, 320, "note2");
    }
    if (now->possible) {
        popupButton(*this, g, "image/ui/ok.png", 225, 350, "popupOk", [this] { commit(); });
    } else {
        // The grey OK is a plain image without a tap handler; it keeps the name and place of the
        // working one.
        auto ok = setImage(env, g, "image/ui/ok.png");
        ok->xScale = ok->yScale = 0.5;
        ok->x = 225;
        ok->y = 350;
        ok->name = "popupOk";
        ok->setFillColor(100, 100, 100);
    }
    popupButton(*this, g, "image/ui/batsu.png", 295, 120, "popupClose",
                [this] { resetViewB(*now->popupTexts); });
}

// Tests everything once more, as the units may have changed since the popup was drawn. The first
// test also stops a second tap, since possible is cleared before the chain is built.
void ModeEvolution::commit() {
    if (!now->possible || !allOwned(game.state.UNITS, now->indexList)) return;
    const auto it = game.state.UNITS.find(std::to_string(now->popupIndex));
    if (it == game.state.UNITS.end()) return;
    // Read before evolutionChain, which overwrites the number in this very record.
    const int beforeNo = static_cast<int>(it->second.no);
    const CharaRecord chara = lookupCharaData(beforeNo);
    if (!chara.evol) return;
    const int after = chara.evol->after;
    const std::int64_t index = now->popupIndex;
    now->possible = false;  // one commit per popup
    gm.nowLoadingGroup().playFunc();
    // Gold and units change in memory here, before the server has answered; the header is
    // therefore redrawn right after.
    PaidChain chain = evolutionChain(game, index, now->indexList);
    redrawHeader(*this, HeaderNumber::Gold);
    // The effect may run after the screen was left, so it reaches the game through this reference
    // and uses the screen's own members only if now still exists.
    Game& g = game;
    chain.effects.push_back([&g, this, index, beforeNo, after] {
        g.gm().nowLoadingGroup().stopFunc();
        // Unless the screen was left while the chain ran.
        if (now) {
            makeMenu(*this, "del");
            g.gm().requestView(views::mode_evolution_play,
                               Post{{"beforeNo", beforeNo}, {"afterNo", after}});
        }
        // Stands outside the test above: the leader and the book have to follow the evolution even
        // if the player has gone to another screen. The 1 is the unit's new level.
        saveLeaderOf(g, index, after, 1);
        // Only a character that is new to the player is entered, first in memory and then through
        // addBooks.
        if (!g.state.BOOKS.count(std::to_string(after))) {
            g.state.BOOKS[std::to_string(after)] = 1;
            addBooks(g, {after});
        }
    });
    game.paidChains.run(std::move(chain));
}

// popupTexts lies inside the grid's popup group, so it is deleted before leaveGrid. Resetting now
// comes last, and it is what tells a chain still running that the screen is gone.
void ModeEvolution::final() {
    if (now->popupTexts) allDelete(*now->popupTexts);
    leaveGrid();
    now.reset();
}

}  // namespace game
