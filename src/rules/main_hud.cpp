/*
 * Builds and removes the main HUD and keeps its countdown and stamina up to date. makeMenu fills
 * three layers, marks the HUD as built and starts a timer whose hudTick redraws the diamonds and
 * the time to the next stamina point. When a period is over, the tick stops the timer and
 * recoveryCheck asks the server for its clock and the player's stamina, saves what was recovered
 * and starts the timer again. A serial raised by every build and removal lets those late answers
 * see whether their HUD still stands.
 */
#include "rules/main_hud.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/draw_kit.h"
#include "core/fade.h"
#include "core/game.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/rows/player_row.h"
#include "core/scene_manager.h"
#include "core/server_clock.h"
#include "core/story_player.h"
#include "core/time_utils.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/log.h"
#include "rules/adv_data.h"
#include "rules/header_numbers.h"
#include "rules/rule_formulas.h"

namespace game {

namespace {

using platform::kStageHeight;
using platform::kStageWidth;

constexpr double kBottomBarY = 455;
constexpr double kButtonScale = 0.55;
constexpr double kBackAlpha = 0.2;
constexpr double kGaugeArtWidth = 200;
constexpr platform::Color kCoverGrey{50, 50, 50, 255};

// An empty TimeFnc is also the sign, read by drawDiamond, that no HUD timer runs, so it has to be
// reset along with the cancel.
void stopHudTimer(Game& game) {
    if (game.ui.TimeFnc) game.platform.timers().cancel(game.ui.TimeFnc);
    game.ui.TimeFnc = {};
}

void startHudTimer(View& view, double ms) {
    Game& game = view.game;
    // Ensures one timer at a time, also when the recovery check starts it again.
    stopHudTimer(game);
    // kept: a screen that neither builds nor removes the HUD leaves it ticking for the view
    // that built it.
    game.ui.TimeFnc = game.platform.timers().performWithDelay(
        ms, game.ui.guard.wrap([&view](const platform::TimerEvent&) { hudTick(view); }), 0);
    // Ticks at once so the countdown does not wait for the first interval. It must follow the
    // assignment: this tick may need to cancel the new timer for a recovery check.
    hudTick(view);
}

void buildTopBar(View& view) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    platform::Group& top = *view.gm.front_ui();

    auto gauge = setImage(env, top, "image/home/top_gauge.png");
    // The art is scaled to a fixed width; an image without a width would divide by zero.
    if (gauge->width() > 0) gauge->xScale = kGaugeArtWidth / gauge->width();
    gauge->yScale = 0.5;
    gauge->x = kStageWidth - kGaugeArtWidth / 2;
    gauge->y = gauge->height() * gauge->yScale / 2;

    for (const auto& [name, y] :
         {std::pair{kExpBar, kExpGaugeY}, std::pair{kPowerBar, kPowerGaugeY}}) {
        // Both covers start at 0 percent, left edge 152 and centre 237, hiding the gauge until the
        // first refresh moves them.
        auto cover = top.newRect(gaugeCoverLeft(0) + kGaugeCoverWidth / 2, y, kGaugeCoverWidth,
                                 kGaugeCoverHeight);
        cover->setFillColor(kCoverGrey.r, kCoverGrey.g, kCoverGrey.b, kCoverGrey.a);
        // moveCover finds the cover again by this name, so it has to match the constants in the
        // header.
        cover->name = name;
    }

    auto frame = setImage(env, top, "image/home/top_base.png");
    frame->xScale = frame->yScale = 0.5;
    frame->x = 160;
    frame->y = 25;
    swallowTouches(*frame);

    const auto& masters = game.state.MASTERS;
    // Without the master row the bar still stands, only without name and level.
    if (!masters) return;
    auto name = drawText(env, masters->name, 0, 0, 12);
    name->x = 64;
    name->y = 17;
    top.insert(name);
    auto level = top.newGroup();
    level->x = 155;
    level->y = 6;
    drawNumOld(env, *level, static_cast<double>(masters->lv), 0, 0, NumAlign::Right,
               {.prefix = "lv", .spacing = 7, .scale = 0.5, .rgba = std::nullopt});
}

void onHudButton(Game& game, const HudButton& button) {
    SceneManager& gm = game.gm();
    const std::string_view target = button.view;
    // A player whose master row is not loaded counts as level 1.
    const std::int64_t lv = game.state.MASTERS ? game.state.MASTERS->lv : 1;
    // Below kArenaLevel the button plays a scene in place of changing the view; with no current
    // view the press does nothing.
    if (target == views::mode_battle_front && lv < kArenaLevel) {
        // The HUD may stand over a screen that did not build it: the scene plays over the
        // current one.
        if (View* now = gm.nowView()) makeADV(*now, getAdvData("battle_area", game.state));
        return;
    }
    gm.setView(target, std::nullopt, std::string(button.fadeCase));
}

void buildBottomBar(View& view) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    platform::Group& bottom = *view.gm.button_ui();

    auto base = setImage(env, bottom, "image/home/bottom_base.png");
    if (base->width() > 0) base->xScale = kStageWidth / base->width();
    base->yScale = 0.5;
    base->x = kStageWidth / 2;
    base->y = kBottomBarY;
    // The bar takes touches between the buttons itself, and a touch there also ends a pending long
    // touch.
    base->addTouchListener([&game](const platform::TouchEvent&) {
        cancelLongTouch(game);
        return true;
    });
    base->addTapListener([](const platform::TapEvent&) { return true; });

    int slot = 0;
    for (const HudButton& b : hudButtons()) {
        auto image = setImage(env, bottom, std::string("image/home/button_") + b.image + ".png");
        image->xScale = image->yScale = kButtonScale;
        // Raised before use, because hudButtonX counts slots from 1.
        image->x = hudButtonX(++slot);
        image->y = kBottomBarY;
        image->name = std::string("hud_") + b.name;
        // The handler keeps a reference to the table entry, which holds only because hudButtons
        // returns a static array.
        Push(game, image, [&game, &b](const platform::TapEvent&) { onHudButton(game, b); });
    }
}

void buildBackground(View& view) {
    auto back = setImage(view.game.drawEnv(), *view.gm.back_ui(), "image/home/back_s.png");
    if (back->width() > 0 && back->height() > 0) {
        // The larger ratio fills the stage in both directions and lets the rest overhang. On a 320
        // by 480 stage a 400 by 400 image has ratios 0.8 and 1.2, so 1.2 is used.
        const double scale = std::max(kStageWidth / back->width(), kStageHeight / back->height());
        back->xScale = back->yScale = scale;
    }
    back->x = kStageWidth / 2;
    back->y = kStageHeight / 2;
    back->alpha = kBackAlpha;
}

void clearLayers(View& view) {
    resetView({view.gm.front_ui().get(), view.gm.button_ui().get(), view.gm.back_ui().get()});
}

// The answers come after the tick has ended; the HUD timer stays stopped until they are in.
// A failure ends in the network alert, which leads back to the title.
void recoveryCheck(View& view) {
    Game& game = view.game;
    // Noted before the requests go out; the last answer compares it to learn whether the HUD was
    // removed or rebuilt meanwhile.
    const std::uint64_t serial = game.ui.hud.serial;
    game.remote.getDBtime(game.ui.guard.wrap([&view, &game, serial](const HttpResult& r) {
        const auto serverTime = ServerClock::readClock(r);
        // Only a local clock running ahead by the limit or more is refused. A clock that is behind
        // passes and is set to the server's time.
        if (!serverTime || game.state.TimeMaster - *serverTime >= kMaxClockLeadSeconds) {
            NetworkErrorMessage(view);
            return;
        }
        game.state.TimeMaster = *serverTime;
        if (!game.state.PLAYERS) return;  // the title reset the play state meanwhile
        game.remote.getDBsql(
            "players", staminaStatement(game.state.AID),
            game.ui.guard.wrap([&view, &game, serial, now = *serverTime](const HttpResult& rows) {
                const Reply reply = classifyReply(rows);
                if (reply.kind != ReplyKind::Json || !reply.json.is_array() || reply.json.empty() ||
                    !reply.json[0].is_object()) {
                    NetworkErrorMessage(view);
                    return;
                }
                auto& players = game.state.PLAYERS;
                // Checked again because the play state may have been reset during the second
                // request.
                if (!players || !game.state.MASTERS) return;
                const platform::Json& row = reply.json[0];
                // A column missing from the answer falls back to the value in memory.
                const auto column = [&row](const char* name, std::int64_t fallback) {
                    const auto it = row.find(name);
                    return rowInteger(it == row.end() ? nullptr : &*it, "players", name, fallback);
                };
                // Works from the server's power and timebase, since hudTick has already
                // overwritten the local timebase.
                const StaminaRecovery rec = recoverStamina(column("power", players->power),
                                                           column("timebase", players->timebase),
                                                           now, getPower(game.state.MASTERS->lv));
                players->power = rec.power;
                players->timebase = rec.timebase;
                // A HUD removed (or built anew) while the check waited gets no drawing and no
                // timer from it: the new state is kept and saved all the same.
                const bool hudStands = game.ui.hud.built && game.ui.hud.serial == serial;
                if (rec.changed) {
                    if (hudStands) drawPowerGauge(view);
                    game.remote.saveDB(
                        "players", {{"id", FieldValue(game.state.AID)}},
                        rowValues(*players, {"power", "timebase"}),
                        game.ui.guard.wrap([&view](const HttpResult& saved) {
                            // Only a transport error raises the alert here; the recovered values
                            // stay in memory in either case.
                            if (classifyReply(saved).kind == ReplyKind::TransportError)
                                NetworkErrorMessage(view);
                        }),
                        false);
                }
                if (hudStands) startHudTimer(view, kHudCheckedTickMs);
            }));
    }));
}

}  // namespace

const std::array<HudButton, 6>& hudButtons() {
    static const std::array<HudButton, 6> buttons = {{
        {"home", "home", views::mode_home, ""},
        {"org_front", "org", views::mode_org_front, "downup"},
        {"quest", "quest", views::mode_quest, "downup"},
        {"battle_front", "battle", views::mode_battle_front, "downup"},
        {"gacha_front", "gacha", views::mode_gacha_front, "downup"},
        {"etc", "etc", views::mode_etc, "downup"},
    }};
    return buttons;
}

// Centres a button in one of six equal columns: for a width of 320, slot 1 is at about 26.7 and
// slot 6 at about 293.3.
double hudButtonX(int slot) {
    return kStageWidth / 6 * (slot - 0.5);
}

StaminaRecovery recoverStamina(std::int64_t power, std::int64_t timebase, std::int64_t serverTime,
                               std::int64_t max) {
    const std::int64_t elapsed = serverTime - timebase;
    // Also covers a timebase later than the server's time, where elapsed is negative: nothing
    // changes.
    if (elapsed < kStaminaPeriod) return {power, timebase, false};
    const std::int64_t points = elapsed / kStaminaPeriod;
    // The outer max keeps stamina that already exceeds the maximum: 12 of 10 with 2 points stays
    // 12, while 9 of 10 becomes 10. The timebase moves by whole periods only, so after 2.5 periods
    // two points are paid and the half period still counts towards the next.
    return {std::max(power, std::min(power + points, max)),
            std::min(timebase + points * kStaminaPeriod, serverTime), true};
}

bool hudBuilt(const Game& game) {
    return game.ui.hud.built;
}

void hudTick(View& view) {
    Game& game = view.game;
    auto& state = game.state;
    if (!state.MASTERS || !state.PLAYERS) return;
    drawDiamond(view);
    // Removed before the check for full stamina, so a countdown left from earlier vanishes once
    // the maximum is reached.
    if (auto old = game.ui.hud.countdown.lock()) del(old);
    game.ui.hud.countdown.reset();

    PlayerRecord& players = *state.PLAYERS;
    if (players.power >= getPower(state.MASTERS->lv)) return;
    if (state.TimeMaster - players.timebase >= kStaminaPeriod) {
        // Restarts the period locally, so the countdown below shows a full one while the server is
        // asked. The point itself is not added here; it comes with recoveryCheck's answer.
        players.timebase = state.TimeMaster;
        stopHudTimer(game);
        recoveryCheck(view);
    }
    const std::int64_t remaining = kStaminaPeriod - (state.TimeMaster - players.timebase);
    drawHudText(view, game.ui.hud.countdown,
                game.text("hud.left",
                          {makeCountDown(static_cast<double>(remaining), game.state.LangMaster)}),
                {10, {255, 255, 255, 255}, TextStyle::Plain, HudText::Edge::Right, 310, 22});
}

void makeMenu(View& view, std::string_view kind) {
    Game& game = view.game;
    if (kind == "del") {
        // During this fade the removal is skipped entirely: layers, timer and serial stay as they
        // are.
        if (view.gm.fade().cased() == FadeCase::Fade) return;
        clearLayers(view);
        stopHudTimer(game);
        // Without the hook the adders have no header left to redraw.
        game.ui.headerRedraw = nullptr;
        game.ui.hud.built = false;
        // Makes a recovery check still waiting for its answer treat this HUD as gone.
        ++game.ui.hud.serial;
        return;
    }
    if (kind != "set") {
        platform::logWarn("makeMenu: unknown kind " + std::string(kind));
        return;
    }
    // A repeated "set" starts from empty layers, so bars never pile up.
    clearLayers(view);
    buildTopBar(view);
    buildBottomBar(view);
    buildBackground(view);
    game.ui.hud.built = true;
    // Has to precede the timer: its first tick can start a recovery check, which would otherwise
    // note the old serial and later refuse to restart the timer.
    ++game.ui.hud.serial;
    // The adders redraw their number through this while the HUD stands.
    game.ui.headerRedraw = drawHeaderNumber;
    // Started before the refresh because drawDiamond needs a running timer. If the first tick
    // stops it again for a recovery check, the diamonds drawn by that tick remain.
    startHudTimer(view, kHudTickMs);
    refreshHeader(view);
}

}  // namespace game
