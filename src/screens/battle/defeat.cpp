// The defeat screen, the continue and the give-up.

#include "screens/battle/defeat.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/diamond_shop.h"
#include "rules/rule_formulas.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/battle_outcome.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/suspend_resume.h"

namespace game {
namespace {

// Upper limit on the rounds that clear a boss's home cells. pushing also answers true for a cell
// held by another boss, which it leaves in place, so waiting for a round without a push could go
// on for ever.
constexpr int kPushPasses = 100;
// Rows below its resting place at which a redeployed unit starts its walk.
constexpr double kWalkRows = 3;
const platform::Color kWarnRed{160, 0, 0};
const platform::Color kDarkRed{80, 0, 0};

// Centred on (160, 240), the rectangle spans x -50 to 370 and y -50 to 530. It swallows touches so
// that what lies beneath cannot be tapped, and it has to go into the layer before the window and
// the buttons, or it would cover them.
void veil(platform::Group& layer) {
    auto v = layer.newRect(160, 240, 420, 580);
    v->setFillColor(0, 0, 0, 150);
    swallowTouches(*v);
}

void placeText(platform::Group& layer, const DrawEnv& e, const std::string& text, double y,
               double size, platform::Color colour) {
    auto t = drawText(e, text, 0, 0, size, colour, TextStyle::Plain);
    layer.insert(t);
    t->x = 160;
    t->y = y;
}

// The defeat window's inside, where its two buttons stand side by side.
constexpr double kWindowInside = 260;
// Gap before any shrinking; sideBySide scales it together with the buttons.
constexpr double kButtonGap = 8;

// Two buttons side by side on the stage's middle, shrunk together when their pictures are
// wider than the room, so neither covers the other's label nor takes its taps.
void sideBySide(platform::DisplayObject& left, platform::DisplayObject& right, double room) {
    const double wl = left.contentWidth(), wr = right.contentWidth();
    const double total = wl + wr + kButtonGap;
    // Nothing to lay out, and the division below needs a positive total.
    if (total <= 0) return;
    // Capped at 1, so small pictures are not enlarged. Two pictures 256 wide give a total of 520;
    // in a room of 260 that makes s 0.5.
    const double s = std::min(1.0, room / total);
    for (auto* b : {&left, &right}) {
        // Multiplied rather than assigned, because the pictures may already carry a scale of their
        // own.
        b->xScale *= s;
        b->yScale *= s;
    }
    // The pair is centred on x 160. With two widths of 256 and s 0.5 the centres fall on 94 and
    // 226, so the buttons cover 30 to 158 and 162 to 290, with a gap of 4 between them.
    left.x = 160 - total * s / 2 + wl * s / 2;
    right.x = 160 + total * s / 2 - wr * s / 2;
}

// Gives 0 while there is no player record, so the balance can be read without a check.
std::int64_t diamonds(const ModeGame& v) {
    return v.game.state.PLAYERS ? v.game.state.PLAYERS->diamond : 0;
}

// Replaces the line drawn before, so calling it again after the shop shows the new balance instead
// of writing over the old one. popGroup must exist.
void drawContinueText(ModeGame& v) {
    if (v.state().continueText) v.state().continueText->removeSelf();
    auto t = drawText(v.game.drawEnv(), getText("battle.defeat.continue", diamonds(v)), 0, 0, 12,
                      kDarkRed, TextStyle::Plain);
    v.ui().popGroup->insert(t);
    t->x = 160;
    t->y = 275;
    v.state().continueText = t;
}

// Takes the boss off the grid, slides it to its home cell (dx, dy) and enters it there on arrival.
// Until then the grid does not show it, so other units may stand on its home cells when it arrives
// and are pushed away first.
void sendBossHome(ModeGame& v, UnitPtr boss) {
    const CellPos at = v.displacement().getBossMainObj(v.cellOf(*boss).col, v.cellOf(*boss).row);
    // Columns start at 1, so column 0 means that no complete boss body covers the cell.
    if (at.col == 0) return;
    v.bossMapFunc("del", at.col, at.row, boss);
    const MapCell* home = v.cell(boss->dx, boss->dy);
    if (!home) {
        platform::logWarn("battle: the boss has no home cell to go back to");
        // The body was already taken off the grid, so it is put back where it stood.
        v.bossMapFunc("set", at.col, at.row, boss);
        return;
    }
    boss->move = true;
    const auto arrive = [&v, boss] {
        boss->move = false;
        if (!v.layers().gameGroup || !boss->exists()) return;
        const int c = boss->dx, r = boss->dy;
        // The home cell is the lower-left of the two by two body: home (3, 7) gives (3, 7), (4,
        // 7), (3, 6) and (4, 6).
        const CellPos body[] = {{c, r}, {c + 1, r}, {c, r - 1}, {c + 1, r - 1}};
        // A unit pushed off one body cell may land on another one that is still free, so the
        // rounds repeat until one pushes nobody.
        for (int pass = 0; pass < kPushPasses; ++pass) {
            bool pushed = false;
            for (const CellPos& p : body) {
                const MapCell* cell = v.cell(p);
                if (cell && cell->obj && cell->obj != boss)
                    pushed = v.displacement().pushing(boss->id(), p.col, p.row) || pushed;
            }
            if (!pushed) break;
        }
        v.bossMapFunc("set", c, r, boss);
    };
    // Half a cell right and up from the home cell's centre is the middle of the two by two body.
    v.visit().to(boss, tween({{"x", home->x + kGrid / 2}, {"y", home->y - kGrid / 2}}, 200, 0,
                             platform::Easing::Linear, arrive));
}

// Shows a unit already set on its cell walking up to it from three rows below. The starts are
// staggered by slot with a random part: slot 3 waits 600 ms plus 50 ms times the draw.
void walkIn(ModeGame& v, const UnitPtr& u, int slot) {
    // Kept before y is changed, since it is the end point of the walk.
    const double restY = u->y;
    u->y = restY + kWalkRows * kGrid;
    const double wait = slot * 200 + 50 * static_cast<double>(v.enemies().draw(1, 4));
    v.visit().delay(wait, [&v, u, restY] {
        if (!u->exists()) return;
        v.party().setStep(u);
        v.visit().to(u, tween({{"y", restY}}, 1000, 0, platform::Easing::Linear, [&v, u] {
                         if (u->exists()) v.party().stopStep(u);
                     }));
    });
}

// The party set up again once the diamonds are confirmed.
void redeploy(ModeGame& v) {
    if (v.state().loseSeChannel) {
        v.game.sound.fadeOut(*v.state().loseSeChannel);
        v.state().loseSeChannel.reset();
    }
    v.bgmFunc();
    v.ui().popGroup->removeAll();
    v.ui().popBGroup->removeAll();
    for (auto& [slot, unit] : v.state().playerData) {
        if (!unit) continue;
        const CellPos at = v.cellOf(*unit);
        // The cell is emptied only when it still holds this very unit; another one may have taken
        // it.
        if (MapCell* c = v.cell(at); c && c->obj == unit) c->obj = nullptr;
        unit->removeSelf();
    }
    v.state().playerData.clear();
    // Read before bottomLine changes, because the search starts from the old value. With
    // bottomLine 12 and a block in row 10 but none in row 11, the party goes to row 11 and
    // bottomLine becomes 13, or the last row if that is less.
    const int row = redeployRow(v);
    v.state().bottomLine = std::min(row + 2, v.rows());
    if (v.layers().mapBaseGroup)
        v.visit().to(v.layers().mapBaseGroup,
                     tween({{"y", mapScrollY(v.state().bottomLine)}}, 300));
    for (int slot = 1; slot <= 6; ++slot) {
        if (!v.state().playerChara[slot]) continue;
        if (UnitPtr u = v.units().playerCharaSet(slot, slot, row)) walkIn(v, u, slot);
    }
    diamondLog(v.game, DiamondLogCase::Revive, -kContinuePrice);
    // The phase stays gameover until this runs, so showDefeat ignores another call while the party
    // walks in. The turn is changed before breaksFunc is called.
    v.visit().delay(2200, [&v] {
        v.state().phase = BattlePhase::event;
        v.turns().changeTurn(BattlePhase::stay);
        v.suspendRecord().breaksFunc(nullptr);
    });
}

}  // namespace

// PLAYERS must be set and the balance must cover the price; continueTapped checks both. The
// balance in memory drops at once, before the chain is run.
PaidChain continueChain(PlayState& state) {
    PlayerRecord& player = *state.PLAYERS;
    // The row as it was before the price is taken; the save step gets it next to the new one, so
    // this must come before the subtraction.
    const FieldList found = rowValues(player, {"diamond"});
    player.diamond = addedDiamond(player.diamond, -kContinuePrice).value;
    PaidChain chain{"continue"};
    chain.steps.push_back(
        ChainStep::save("players", {{"id", state.AID}}, rowValues(player, {"diamond"}), found));
    return chain;
}

void continueTapped(ModeGame& v) {
    Game& g = v.game;
    if (!g.state.PLAYERS) return;
    // Exactly 50 diamonds are enough and leave 0; with 49 the shop opens, and its callback redraws
    // the balance.
    if (diamonds(v) < kContinuePrice) {
        inappMenu(v, v.ui().popBGroup, v.visit().guard([&v] { drawContinueText(v); }));
        return;
    }
    PaidChain chain = continueChain(g.state);
    v.gm.nowLoadingGroup().playFunc();
    // The party is set up again as an effect of the chain, not here, and the loading display is
    // stopped just before it.
    chain.effects.push_back(v.visit().guard([&v] {
        v.gm.nowLoadingGroup().stopFunc();
        redeploy(v);
    }));
    g.paidChains.run(std::move(chain));
}

namespace {

void showDefeat(ModeGame& v) {
    // A second call while the screen is up would stack another veil and window and play the sound
    // again.
    if (v.state().phase == BattlePhase::gameover) return;
    v.game.bgm.free();
    v.state().loseSeChannel = v.game.sound.play("sound/sel_lose.wav");
    v.state().phase = BattlePhase::gameover;
    const DrawEnv e = v.game.drawEnv();
    veil(*v.ui().popGroup);
    auto picture = halfImage(e, *v.ui().popGroup, "image/battle/gameover/1.png", 160, 150);
    picture->alpha = 0;
    // Starts one unit low and invisible, so the fade also lifts it into place.
    picture->y += 1;
    v.visit().to(
        picture,
        tween(
            {{"alpha", 1}, {"y", 150}}, 500, 0, platform::Easing::Linear,
            [&v, w = platform::WeakObject(picture)] {
                if (auto p = w.lock())
                    repeatMotionB(v.game.platform.tweens(), p, 1000, {{"y", 151}, {"alpha", 0.5}});
            }));
    auto window = halfImage(e, *v.ui().popGroup, "image/ui/window_s.png", 160, 300);
    window->alpha = 0;
    v.visit().to(window, tween({{"alpha", 1}}, 300, 0, platform::Easing::Linear, [&v] {
                     // The text and buttons are made only after the 300 ms fade, so the group and
                     // the phase are checked again first.
                     if (!v.ui().popGroup || v.state().phase != BattlePhase::gameover) return;
                     drawContinueText(v);
                     const DrawEnv env = v.game.drawEnv();
                     auto more = halfImage(env, *v.ui().popGroup,
                                           "image/battle/button_continue.png", 105, 330);
                     more->name = "continue";
                     auto quit = halfImage(env, *v.ui().popGroup, "image/battle/button_giveup.png",
                                           215, 330);
                     quit->name = "giveUp";
                     // Sets the final x of both buttons, replacing the 105 and 215 given above.
                     sideBySide(*more, *quit, kWindowInside);
                     Push(v.game, more, [&v](const platform::TapEvent&) { continueTapped(v); });
                     Push(v.game, quit, [&v](const platform::TapEvent&) { giveUpTapped(v); });
                 }));
}

// An arena loss warns of a class drop only above class 1, and that text comes before the arena
// one. Without a MASTERS record just the arena text is given.
std::string defeatWarning(const ModeGame& v) {
    if (v.state().questtype == QuestType::battle) {
        const auto& masters = v.game.state.MASTERS;
        std::string text =
            masters && masters->class_ > 1 ? getText("battle.defeat.warn.classDown") : "";
        return text + getText("battle.defeat.warn.arena");
    }
    return getText("battle.defeat.warn.quest");
}

// A raid returns to its own raid view, found by the id in raidData; the other quest types go home.
void leave(ModeGame& v) {
    if (v.state().questtype == QuestType::raid) {
        v.gm.requestView(views::mode_quest_raid,
                         platform::Json{{"no", fieldInt(v.state().raidData, "id")}});
    } else {
        v.gm.requestView(views::mode_home, platform::Json::object());
    }
}

// Drops the suspend record first, then leaves, either directly or through an advice message for
// masters up to level 15. At level 16 or without a MASTERS record the view changes at once.
void leaveDefeat(ModeGame& v) {
    v.suspendRecord().breaksReset();
    // Nearly invisible: their veils still take every touch.
    if (v.ui().popGroup) v.ui().popGroup->alpha = 0.01;
    if (v.ui().popBGroup) v.ui().popBGroup->alpha = 0.01;
    const auto& masters = v.game.state.MASTERS;
    if (masters && masters->lv <= 15) {
        MessageContent m;
        m.souce = {getText("battle.defeat.advice")};
        m.navi = {"3"};
        makeMessage(v, std::move(m), std::nullopt, v.visit().guard([&v] { leave(v); }));
        return;
    }
    leave(v);
}

}  // namespace

void giveUpTapped(ModeGame& v) {
    giveUpConfirm(v, getText("battle.defeat.giveUp.title"), getText("battle.defeat.giveUp.body"));
}

// An arena battle ends through battleLoseFunc and hands it the reset of the suspend record; other
// quest types end through gameoveredFunc.
void giveUpYes(ModeGame& v) {
    if (v.state().questtype == QuestType::battle) {
        v.outcome().battleLoseFunc([&v] { v.suspendRecord().breaksReset(); });
    } else {
        v.outcome().gameoveredFunc();
    }
}

void giveUpConfirm(ModeGame& v, const std::string& title, const std::string& question) {
    const DrawEnv e = v.game.drawEnv();
    platform::Group& layer = *v.ui().popBGroup;
    // Covers the defeat window too, so its continue and give-up buttons take no taps while the
    // question is open.
    veil(layer);
    halfImage(e, layer, "image/ui/window_m.png", 160, 240);
    placeText(layer, e, title, 180, 16, kDarkRed);
    placeText(layer, e, v.outcome().gameoverText(), 235, 12, kWarnRed);
    placeText(layer, e, question, 285, 16, kDarkRed);
    auto no = halfImage(e, layer, "image/ui/button_no.png", 110, 320);
    // Emptying popBGroup uncovers the defeat window in popGroup, which was left as it was.
    Push(v.game, no, [&v](const platform::TapEvent&) { v.ui().popBGroup->removeAll(); });
    auto yes = halfImage(e, layer, "image/ui/button_yes.png", 210, 320);
    Push(v.game, yes, [&v](const platform::TapEvent&) { giveUpYes(v); });
}

int redeployRow(ModeGame& v) {
    const int first = v.state().bottomLine - 2;
    // Rows start at 1, while bottomLine - 2 can be lower near the top of the map.
    for (int row = std::max(first, 1); row <= v.rows(); ++row) {
        bool block = false;
        for (int col = 1; col <= kGridColumns && !block; ++col) {
            const MapCell* c = v.cell(col, row);
            if (!c || !c->obj) continue;
            if (c->obj->type == UnitType::boss) {
                // Sending it home empties the cell this reads.
                sendBossHome(v, UnitPtr(c->obj));
            } else if (c->obj->type == UnitType::block) {
                block = true;
            }
        }
        if (!block) return row;
    }
    return first;
}

namespace outcome {

// The functions of this namespace give other code access to the unnamed-namespace ones above.
void gameover(ModeGame& v) {
    showDefeat(v);
}

std::string gameoverText(const ModeGame& v) {
    return defeatWarning(v);
}

void gameovered(ModeGame& v) {
    leaveDefeat(v);
}

}  // namespace outcome

}  // namespace game
