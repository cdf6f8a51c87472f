/*
 * Runs the arena's front screen: the wait after a streak, the streak with its insurance and
 * retreat, the prize corner and the news ticker. init() builds the layers, and play() then acts on
 * now->mode, where taps and replies leave the next step; drawMain() chooses the panel from the
 * records in game.state. Diamonds and trades change those records first and hand a paid chain the
 * values before and after. Most changes end in reenter(), which builds the screen anew from the
 * records. What belongs to one visit lives in `now`, which init() fills and final() clears.
 */
#include "screens/quest/mode_battle_front.h"

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/rows/bulletin_row.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/story_player.h"
#include "core/time_utils.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/adv_data.h"
#include "rules/chara_data.h"
#include "rules/diamond_shop.h"
#include "rules/fight_checks.h"
#include "rules/header_numbers.h"
#include "rules/main_hud.h"
#include "rules/player_resources.h"
#include "rules/prize_row.h"
#include "rules/rule_formulas.h"
#include "rules/status_card.h"
#include "rules/unit_collection.h"
#include "rules/unit_growth.h"
#include "screens/quest/arena_rules.h"

namespace game {

namespace {

using platform::Json;

constexpr double kCx = platform::kStageWidth / 2;
constexpr double kTitleY = 95, kPartyY = 160, kPanelY = 290, kBottomY = 405;
// Stands in for a row's height when its picture reports none, so that the prizes do not pile up on
// one spot.
constexpr double kFallbackRowHeight = 60;
// A line covers 800 units in 12 seconds and the next one sets out after 7, so two lines are under
// way together for 5 seconds.
constexpr double kTickerMove = 800, kTickerMs = 12000, kTickerEvery = 7000;
const platform::Color kNextWin{255, 255, 50, 255};

// Moves a finished text to its place and returns it, so the caller can keep it for removal or
// animate it.
std::shared_ptr<platform::Group> putText(platform::Group& parent,
                                         std::shared_ptr<platform::Group> text, double x, double y,
                                         const std::string& name = "") {
    text->x = x;
    text->y = y;
    if (!name.empty()) text->name = name;
    parent.insert(text);
    return text;
}

// A one-page question with yes on the right and no (which only closes) on the left.
void question(View& view, std::string text, std::function<void()> yes, double width = 0) {
    // The action hangs on the yes button and no close function is passed, so closing the window
    // any other way changes nothing.
    MessageContent content;
    content.souce = {std::move(text)};
    content.souceImage = {{messageButton("image/ui/button_yes.png", 220, std::move(yes)),
                           messageButton("image/ui/button_no.png", 100, [] {})}};
    makeMessage(view, std::move(content), std::nullopt, nullptr, width);
}

std::string n(std::int64_t v) {
    return std::to_string(v);
}

}  // namespace

ModeBattleFront::ModeBattleFront(Game& g) : View(g) {}
ModeBattleFront::~ModeBattleFront() = default;

// Without an arena record this reports no wait; drawMain() tests for the record before it relies
// on the answer.
bool ModeBattleFront::intervalCheck() const {
    const PlayState& s = game.state;
    return s.BATTLES && arena::intervalCheck(*s.BATTLES, s.TimeMaster);
}

// Builds the empty screen under the loading overlay. The panels are not drawn here but by
// drawMain(), which play() calls for Mode::Main and which also takes the overlay away.
void ModeBattleFront::init(const Post&) {
    game.bgm.loadPlay("sound/bgm_home.wav");
    makeMenu(*this, "set");
    gm.nowLoadingGroup().playFunc();
    // Has to come before the first use of `now`, which final() left empty.
    beginVisit(now);

    // The order of creation is the order of layers: the prize corner's touch, scroll and header
    // groups come after the panels and the ticker and so lie over them. One parent holds them all,
    // so final() has a single group to delete.
    now->gameGroup = gm.camera()->newGroup();
    now->gameGroup->name = "battleFront";
    now->bgGroup = now->gameGroup->newGroup();
    now->backGroup = now->gameGroup->newGroup();
    now->buttonGroup = now->gameGroup->newGroup();
    now->partyGroup = now->gameGroup->newGroup();
    now->topViewGroup = now->gameGroup->newGroup();
    now->tickerGroup = now->gameGroup->newGroup();
    now->touchGroup = now->gameGroup->newGroup();
    now->scrollGroup = now->gameGroup->newGroup();
    now->headerGroup = now->gameGroup->newGroup();
    now->popGroup = now->gameGroup->newGroup();
    now->scrollGroup->name = "prizeList";

    const DrawEnv env = game.drawEnv();
    auto ground = now->bgGroup->newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth + 40,
                                        platform::kStageHeight + 40);
    ground->setFillColor(0, 0, 0);
    now->bg = placeImage(env, *now->bgGroup, "image/battle_area/back.png", kCx,
                         platform::kStageHeight / 2);
    now->bg->name = "arenaBack";
    // Dimmed against the black rectangle behind it, to keep the panels readable; startMatch()
    // brings it to full strength.
    now->bg->alpha = 0.2;
    auto strip = now->tickerGroup->newRect(kCx, kTickerY, platform::kStageWidth, 20);
    strip->setFillColor(0, 0, 0, 150);
    now->tickerAnchor = now->tickerGroup->newGroup();
    now->tickerAnchor->name = "ticker";
    placeImage(env, *now->topViewGroup, "image/battle_area/title.png", kCx, kTitleY);
    std::optional<std::int64_t> partyNo;
    if (game.state.MASTERS) partyNo = game.state.MASTERS->partyno;
    // The returned function is kept until final(), which calls it as the screen closes. Without a
    // MASTERS record the party number stays empty.
    now->leaderUpdateFunc = partyView(*this, kPartyY, now->partyGroup, gm.status_view(), partyNo);
    placeImage(env, *now->topViewGroup, "image/battle_area/class_base.png", 270, kTitleY);
    NumStyle classFont;
    classFont.prefix = "class_";
    classFont.spacing = 10;
    classFont.scale = 0.5;
    auto classNo = now->topViewGroup->newGroup();
    classNo->name = "arenaClass";
    drawNumOld(env, *classNo,
               static_cast<double>(game.state.MASTERS ? game.state.MASTERS->class_ : 1), 280,
               kTitleY, NumAlign::Center, classFont);
    auto ruleButton =
        placeImage(env, *now->topViewGroup, "image/battle_area/rule.png", 45, kTitleY);
    ruleButton->name = "ruleButton";
    Push(game, ruleButton, [this](const platform::TapEvent&) { rule(); });

    // An absent or empty file marks the first visit. The mark is written before the scene plays,
    // so a scene broken off by leaving the screen does not come again. The rules open when the
    // scene ends.
    if (game.files.dataLoadSys(kRuleFile).value_or("").empty()) {
        game.files.dataSaveSys(kRuleFile, "true");
        makeADV(*this, getAdvData("battle_area_2", game.state), nullptr,
                visit().guard([this] { rule(); }));
    }
    startTicker();
}

void ModeBattleFront::rule() {
    MessageContent content;
    content.souce = {game.text("battleFront.rule1"), game.text("battleFront.rule2"),
                     game.text("battleFront.rule3"), game.text("battleFront.rule4"),
                     game.text("battleFront.rule5"), game.text("battleFront.rule6")};
    makeMessage(*this, std::move(content), std::nullopt, nullptr, 230);
}

// The mode is set back to Idle before the step runs. A step therefore runs once per request, and a
// mode it sets itself survives for the next frame; resetting afterwards would wipe that out.
void ModeBattleFront::play(const platform::FrameEvent&) {
    switch (std::exchange(now->mode, Mode::Idle)) {
        case Mode::Main:
            drawMain();
            break;
        case Mode::OpenCheck:
            openCheck();
            break;
        case Mode::EnemyParty:
            loadEnemyParty();
            break;
        case Mode::EnemyUnits:
            loadEnemyUnits();
            break;
        case Mode::Idle:
            break;
    }
}

// Requests the view that is already showing, so that the whole screen is rebuilt from the current
// records.
void ModeBattleFront::reenter() {
    gm.requestView(views::mode_battle_front);
}

// Draws the panels from nothing on each call, so it can follow a failed search as well as init().
// The countdown is cancelled before the groups are emptied, because its tick draws into
// buttonGroup.
void ModeBattleFront::drawMain() {
    if (now->intervalFnc) game.platform.timers().cancel(*now->intervalFnc);
    now->intervalFnc.reset();
    allDelete(*now->backGroup);
    allDelete(*now->buttonGroup);
    // The text object went with buttonGroup; a pointer kept here would make the next tick delete
    // it a second time.
    now->intervalText.reset();
    placeImage(game.drawEnv(), *now->backGroup, "image/battle_area/base_main.png", kCx, kPanelY);
    if (!game.state.BATTLES || !game.state.MASTERS) {
        platform::logError("arena: no arena record loaded");
        NetworkErrorMessage(*this);
        return;
    }
    // The wait and the streak exclude each other: while the interval runs there is no button for
    // starting a match, insuring or retreating.
    if (intervalCheck()) {
        drawIntervalPanel();
    } else {
        drawStreakPanel();
    }
    drawBottomRow();
    gm.nowLoadingGroup().stopFunc();
}

// One tick of the countdown: the old text is replaced by one with the seconds left. At 0 the timer
// stops itself, but the panel stays as it is until the battle button is tapped or the screen
// rebuilt.
void ModeBattleFront::intervalFnction() {
    if (now->intervalText) now->intervalText = del(now->intervalText);
    if (!game.state.BATTLES) return;
    const std::int64_t rest = arena::intervalRest(*game.state.BATTLES, game.state.TimeMaster);
    now->intervalText = putText(
        *now->buttonGroup,
        drawText(game.drawEnv(),
                 game.text("battleFront.interval",
                           {makeCountDown(static_cast<double>(rest), game.state.LangMaster)}),
                 0, 0, 14),
        kCx, kPanelY - 50, "intervalText");
    if (rest <= 0 && now->intervalFnc) {
        game.platform.timers().cancel(*now->intervalFnc);
        now->intervalFnc.reset();
    }
}

void ModeBattleFront::drawIntervalPanel() {
    const DrawEnv env = game.drawEnv();
    // Started before the direct call below, so that a rest of 0 already finds the timer and
    // cancels it. The direct call shows the time at once instead of after the first kCountdownMs.
    now->intervalFnc = visit().performWithDelay(
        kCountdownMs, [this](const platform::TimerEvent&) { intervalFnction(); }, 0);
    intervalFnction();
    auto battle =
        placeImage(env, *now->buttonGroup, "image/battle_area/button_battle.png", 90, kPanelY + 10);
    battle->name = "battleButton";
    // Grey while the wait lasts, yet still tappable: once the time is over, a tap rebuilds the
    // screen with the streak panel.
    battle->setFillColor(100, 100, 100);
    Push(game, battle, [this](const platform::TapEvent&) {
        if (!intervalCheck()) reenter();
    });
    auto skip =
        placeImage(env, *now->buttonGroup, "image/battle_area/button_now.png", 230, kPanelY + 10);
    skip->name = "skipButton";
    flashing(game.platform.tweens(), skip);
    Push(game, skip, [this](const platform::TapEvent&) { askSkip(); });
}

// Shows the streak after b.win wins. With 0 wins the battle button stands in the middle and there
// is nothing to retreat with or insure; from 1 win on it moves left to make room for the retreat
// button.
void ModeBattleFront::drawStreakPanel() {
    const DrawEnv env = game.drawEnv();
    const ArenaRecord& b = *game.state.BATTLES;
    const std::int64_t cls = game.state.MASTERS->class_;
    // The number is that of the coming match: after 3 wins it shows 4.
    putText(*now->buttonGroup,
            drawText(env, game.text("battleFront.battleNo", {n(b.win + 1)}), 0, 0, 14), kCx,
            kPanelY - 55, "battleNo");
    auto battle = placeImage(env, *now->buttonGroup, "image/battle_area/button_battle.png",
                             b.win == 0 ? kCx : 90, kPanelY - 10);
    battle->name = "battleButton";
    // `matching` is tested at the tap and again when the party check passes, as two quick taps
    // could both get through the first test. Once set, it holds off further taps until the search
    // fails or finds the arena closed.
    Push(game, battle, [this](const platform::TapEvent&) {
        if (now->matching) return;
        partyCheckFunc(*this, visit().guard([this] {
            if (now->matching) return;
            now->matching = true;
            now->mode = Mode::OpenCheck;
        }));
    });
    if (b.win > 0) {
        auto back = placeImage(env, *now->buttonGroup, "image/battle_area/button_end.png", 230,
                               kPanelY - 10);
        back->name = "retreatButton";
        Push(game, back, [this](const platform::TapEvent&) { askRetreat(); });
    }
    putText(*now->buttonGroup,
            drawText(env, static_cast<double>(getTmpWinpt(b.win, cls)), 0, 0, 12), kCx,
            kPanelY + 30, "tmpWinpt");
    auto next = now->buttonGroup->newGroup();
    next->name = "nextWinpt";
    NumStyle font;
    font.prefix = "damage_";
    font.spacing = 10;
    font.scale = 0.5;
    font.rgba = kNextWin;
    drawNumOld(env, *next, "+" + n(getWinpt(b.win, cls)), kCx, kPanelY + 48, NumAlign::Center,
               font);
    auto insure = placeImage(env, *now->buttonGroup, "image/battle_area/button_affirmation.png",
                             kCx, kPanelY + 75);
    insure->name = "insuranceButton";
    // Insurance covers exactly the present number of wins: bought at 3 it shows as insured while
    // win is 3, and when win and affirmation differ it is on sale again. With 0 wins the button is
    // grey and has no tap.
    if (b.win > 0 && b.affirmation == b.win) {
        insure->setFillColor(50, 50, 50);
        auto label =
            putText(*now->buttonGroup, drawText(env, game.text("battleFront.insured"), 0, 0, 12),
                    kCx, kPanelY + 75, "insuredLabel");
        repeatMotionB(game.platform.tweens(), label, 300, {{"xScale", 1.05}, {"yScale", 1.05}});
    } else if (b.win > 0) {
        Push(game, insure, [this](const platform::TapEvent&) { askInsurance(); });
    } else {
        insure->setFillColor(100, 100, 100);
    }
}

// Reads BATTLES without a test, so it may be called only after drawMain() has made sure of the
// record.
void ModeBattleFront::drawBottomRow() {
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now->buttonGroup, "image/battle_area/frame_winpt.png", 95, kBottomY);
    putText(*now->buttonGroup,
            drawText(env, static_cast<double>(game.state.BATTLES->winpt), 0, 0, 10), 110, kBottomY,
            "winpt");
    auto corner = placeImage(env, *now->buttonGroup, "image/battle_area/button_trade_corner.png",
                             240, kBottomY);
    corner->name = "tradeCorner";
    Push(game, corner, [this](const platform::TapEvent&) { openPrizeCorner(); });
}

// --- paid changes ---------------------------------------------------------------------------

void ModeBattleFront::askSkip() {
    // The wait may have run out since the panel was drawn. Then the screen is rebuilt and no
    // diamonds are asked for.
    if (!intervalCheck()) {
        reenter();
        return;
    }
    question(*this, arena::skipQuestion(game.state.LangMaster), visit().guard([this] {
        // An interval of 0 makes intervalCheck() false, which is all that a skip changes in the
        // record.
        payDiamonds(arena::kSkipPrice, DiamondLogCase::ArenaInterval, {"interval"},
                    [](ArenaRecord& b) { b.interval = 0; });
    }));
}

void ModeBattleFront::askInsurance() {
    const ArenaRecord& b = *game.state.BATTLES;
    const std::int64_t cls = game.state.MASTERS->class_;
    question(*this, arena::insuranceQuestion(b.win, cls, game.state.LangMaster),
             visit().guard([this] {
                 // Read once at the yes tap and copied, so the price and the insured number of
                 // wins come from the same value.
                 const std::int64_t win = game.state.BATTLES->win;
                 payDiamonds(arena::insurancePrice(win, game.state.MASTERS->class_),
                             DiamondLogCase::ArenaGuarantee, {"affirmation"},
                             [win](ArenaRecord& r) { r.affirmation = win; });
             }));
}

// Pays for a change of the arena record: `change` alters it in memory, and `columns` must name the
// fields it touches, as no others are saved. With 120 diamonds and a price of 50 the player keeps
// 70 and the log row gets -50.
void ModeBattleFront::payDiamonds(std::int64_t price, DiamondLogCase logCase,
                                  const std::vector<std::string>& columns,
                                  const std::function<void(ArenaRecord&)>& change) {
    PlayState& s = game.state;
    if (!s.PLAYERS || !s.BATTLES) return;
    // A balance equal to the price is enough. Below it the shop opens and the records stay
    // untouched.
    if (s.PLAYERS->diamond < price) {
        // Nothing to do on a purchase: the next tap reads the balance again.
        inappMenu(*this, now->popGroup, nullptr);
        return;
    }
    gm.nowLoadingGroup().playFunc();
    // Real copies, not references: the next lines change the live records, and the chain needs the
    // values from before.
    const PlayerRecord playerBefore = *s.PLAYERS;
    const ArenaRecord arenaBefore = *s.BATTLES;
    s.PLAYERS->diamond = addedDiamond(s.PLAYERS->diamond, -price).value;
    change(*s.BATTLES);
    PaidChain chain =
        arena::diamondChain("arena diamonds", s.AID, playerBefore, *s.PLAYERS, arenaBefore,
                            *s.BATTLES, columns, diamondLogRecord(game, logCase, -price));
    // Runs as an effect of the chain, so the header and the rebuilt screen show the new records
    // after the payment instead of ahead of it.
    chain.effects.push_back([this] {
        // Unless the screen was left while the chain ran.
        if (!now) return;
        redrawHeader(*this, HeaderNumber::Diamond);
        reenter();
    });
    game.paidChains.run(std::move(chain));
}

void ModeBattleFront::askRetreat() {
    const ArenaRecord& b = *game.state.BATTLES;
    // Wins count as insured when affirmation equals win. The case of 0 and 0 does not come up,
    // since the retreat button is drawn from 1 win on.
    question(*this,
             arena::retreatQuestion(b.win, game.state.MASTERS->class_, b.affirmation == b.win,
                                    game.state.LangMaster),
             visit().guard([this] { retreat(); }), 230);
}

// Ends the streak by choice: its points are credited, the streak's fields cleared and the wait
// started, all saved in one row. A second call finds win at 0 and returns, so the points cannot be
// credited twice.
void ModeBattleFront::retreat() {
    PlayState& s = game.state;
    if (!s.BATTLES || !s.MASTERS || s.BATTLES->win <= 0) return;
    gm.nowLoadingGroup().playFunc();
    ArenaRecord& b = *s.BATTLES;
    // Must come before win is cleared, because the points are worked out from the number of wins.
    addWinpt(s, getTmpWinpt(b.win, s.MASTERS->class_));
    b.win = 0;
    b.battleid.clear();
    b.affirmation = 0;
    // The present time starts the wait, so the rebuilt screen shows the countdown.
    b.interval = s.TimeMaster;
    game.remote.saveDB(
        "battles", {{"id", s.AID}},
        rowValues(b, {"win", "winpt", "total", "battleid", "affirmation", "interval"}),
        visit().guard([this](const HttpResult& r) {
            if (classifyReply(r).kind != ReplyKind::Update) {
                NetworkErrorMessage(*this);
                return;
            }
            reenter();
        }),
        false);
}

// --- prize corner -----------------------------------------------------------------------------

void ModeBattleFront::loadArenaRow(std::function<void(const Json&)> next) {
    // Reads the arena's settings row afresh for each use, so the open flags are those of this
    // moment. On success the overlay is still up when `next` is called, and `next` has to stop it
    // or carry on beneath it, as the opponent search does.
    gm.nowLoadingGroup().playFunc();
    game.remote.loadDB("battleMasters", "first", LoadParams{{{"id", 1}}},
                       visit().guard([this, next = std::move(next)](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind != ReplyKind::Json || !reply.json.is_object()) {
                               NetworkErrorMessage(*this);
                               return;
                           }
                           now->battleMasters = reply.json;
                           next(reply.json);
                       }));
}

void ModeBattleFront::openPrizeCorner() {
    loadArenaRow([this](const Json& row) {
        gm.nowLoadingGroup().stopFunc();
        // The text of the row becomes the list that drawPrizeList() works from, also after later
        // trades; it is not loaded again until the corner is next opened.
        now->offers = arena::readTradeOffers(keyText(row, "trade"));
        // A row without the flag counts as closed, as with battleopen.
        if (keyWhole(row, "tradeopen").value_or(0) == 0) {
            okWindow(game.text("battleFront.prizeClosed"), "1");
            return;
        }
        drawPrizeCorner();
    });
}

// Lays the prize corner over the panels instead of replacing them. The veil covers more than the
// stage and swallows touches, so the buttons beneath cannot be tapped. The way back is reenter(),
// which discards these layers with the rest of the screen.
void ModeBattleFront::drawPrizeCorner() {
    const DrawEnv env = game.drawEnv();
    auto veil = now->touchGroup->newRect(kCx, platform::kStageHeight / 2,
                                         platform::kStageWidth + 40, platform::kStageHeight + 40);
    veil->setFillColor(0, 0, 0, 220);
    veil->name = "prizeVeil";
    swallowTouches(*veil);
    now->scrollGroup->y = kListTop;
    setScrollLimits(*now->scrollGroup, kListTop, kListBottom);
    setScrollFunc(game, now->touchGroup, now->scrollGroup);
    auto window = setImage(env, *now->headerGroup, "image/home/top_window.png");
    // Fits the picture to the stage's width. A picture without a width keeps its scale, as the
    // division would be by zero.
    if (window->width() > 0)
        window->xScale = window->yScale = platform::kStageWidth / window->width();
    window->x = kCx;
    window->y = 75;
    // Rows scrolled up behind the header must not receive taps meant for it.
    swallowTouches(*window);
    placeImage(env, *now->headerGroup, "image/home/title.png", kCx, 70);
    placeImage(env, *now->headerGroup, "image/home/title_trade.png", kCx, 70);
    putText(*now->headerGroup, drawText(env, game.text("battleFront.prizeNote"), 0, 0, 10), 120,
            100);
    placeImage(env, *now->headerGroup, "image/battle_area/frame_winpt.png", 250, 100);
    now->nowWinpt = now->headerGroup->newGroup();
    now->nowWinpt->name = "nowWinpt";
    auto back = placeImage(env, *now->headerGroup, "image/ui/button_back.png", 30, 70);
    back->name = "prizeBack";
    Push(game, back, [this](const platform::TapEvent&) { reenter(); });
    drawNowWinpt();
    drawPrizeList();
}

// Redraws the points in the header. nowWinpt exists only once the corner has been opened, hence
// the test.
void ModeBattleFront::drawNowWinpt() {
    if (!now->nowWinpt || !game.state.BATTLES) return;
    allDelete(*now->nowWinpt);
    auto text = drawText(game.drawEnv(), static_cast<double>(game.state.BATTLES->winpt), 0, 0, 10);
    text->x = 262;
    text->y = 100;
    now->nowWinpt->insert(text);
}

// Rebuilds the rows from now->offers and the present points. A trade calls it again because fewer
// points can turn further buttons grey.
void ModeBattleFront::drawPrizeList() {
    allDelete(*now->scrollGroup);
    const DrawEnv env = game.drawEnv();
    const std::int64_t winpt = game.state.BATTLES ? game.state.BATTLES->winpt : 0;
    double top = 0;
    for (const TradeOffer& offer : now->offers) {
        auto row = now->scrollGroup->newGroup();
        row->name = "prize_" + n(offer.i);
        auto base = setImage(env, *row, "image/home/list_b.png");
        base->xScale = base->yScale = 0.5;
        const double h = base->height() > 0 ? base->height() * base->yScale : kFallbackRowHeight;
        // `top` is the upper edge and y the middle of the row: at a height of 60 the first row's
        // middle is 30, and the second row's is 90 plus kRowGap.
        const double y = top + h / 2;
        base->x = kCx;
        base->y = y;
        drawPrizeGoods(*this, *row, offer, y);
        putText(*row, drawText(env, game.text("battleFront.prizePt", {n(offer.pt)}), 0, 0, 11), 140,
                y + 18);
        auto button = placeImage(env, *row, "image/battle_area/button_trade.png", 270, y);
        button->name = "trade_" + n(offer.i);
        // A prize costing exactly the points held can still be taken. One that is too dear gets no
        // listener at all.
        if (offer.pt > winpt) {
            button->setFillColor(100, 100, 100);
        } else {
            // The offer is copied into the listener, so the tap does not depend on now->offers
            // staying as it is.
            button->addTapListener([this, offer](const platform::TapEvent&) {
                askTrade(offer);
                return true;
            });
        }
        top += h + kRowGap;
    }
    drawUnitQty(*this);
}

void ModeBattleFront::askTrade(const TradeOffer& offer) {
    // Tested again at the tap, as the points may have fallen since the row was drawn.
    if (!game.state.BATTLES || offer.pt > game.state.BATTLES->winpt) return;
    game.sound.play("sound/click.wav");
    // A gold offer has no `no` and leaves the name empty; its question shows the quantity instead.
    const std::string name = offer.no ? lookupCharaData(*offer.no).name : "";
    question(*this,
             arena::tradeQuestion(offer, name, game.state.BATTLES->winpt, game.state.LangMaster),
             visit().guard([this, offer] { trade(offer); }));
}

// Exchanges win points for gold or a unit: both records are copied, changed in memory and handed
// to a chain that saves the differences. The points are tested once more, so a second yes that
// finds too few left does nothing.
void ModeBattleFront::trade(const TradeOffer& offer) {
    PlayState& s = game.state;
    if (!s.PLAYERS || !s.BATTLES || offer.pt > s.BATTLES->winpt) return;
    gm.nowLoadingGroup().playFunc();
    const PlayerRecord playerBefore = *s.PLAYERS;
    const ArenaRecord arenaBefore = *s.BATTLES;
    addWinpt(s, -offer.pt);
    TakenUnits taken;
    const bool unit = offer.type != TradeType::gold;
    if (unit) {
        std::vector<UnitRecord> list(1);
        // readTradeOffers() lets no unit prize through without a character number, so `no` is set
        // here.
        list[0].no = *offer.no;
        list[0].lv = 1;
        // Has to run before the chain is built, which saves the player's unitindex from the state
        // and inserts the units returned here.
        taken = takeUnits(s, list);
    } else {
        s.PLAYERS->gold = addedGold(s.PLAYERS->gold, offer.qty.value_or(0)).value;
    }
    PaidChain chain = arena::tradeChain(s.AID, arenaBefore, *s.BATTLES, playerBefore, *s.PLAYERS,
                                        offer, taken.units);
    chain.effects.push_back([this, &g = game, unit, newBooks = taken.newBooks] {
        // Stands ahead of the test for the screen, so the new books are added even when the player
        // has already left it.
        if (unit) addBooks(g, newBooks);
        // Unless the screen was left while the chain ran.
        if (!now) return;
        if (!unit) redrawHeader(*this, HeaderNumber::Gold);
        // The scroll place is put back after the rows are rebuilt, so the list stays where the
        // player was reading.
        const double keep = now->scrollGroup->y;
        drawPrizeList();
        now->scrollGroup->y = keep;
        drawNowWinpt();
        g.gm().nowLoadingGroup().stopFunc();
        g.sound.play("sound/piece.wav");
    });
    game.paidChains.run(std::move(chain));
}

// --- news ticker ------------------------------------------------------------------------------

void ModeBattleFront::startTicker() {
    // News is an extra: when the reply is no JSON the ticker simply stays empty and no error
    // window disturbs the arena.
    game.remote.getDBsql("battleBulletin", bulletinReadStatement(),
                         visit().guard([this](const HttpResult& r) {
                             const Reply reply = classifyReply(r);
                             if (reply.kind != ReplyKind::Json) return;
                             auto lines = std::make_shared<std::vector<std::string>>(
                                 arena::tickerLines(reply.json, game.platform.calendar()));
                             // tickerStep() indexes the list and takes a remainder by its size, so
                             // it must not start with an empty one.
                             if (lines->empty()) return;
                             tickerStep(std::move(lines), 0);
                         }));
}

// Sends one line across and books the next, going round the list without end; a single line
// follows itself. The list is shared by pointer, so the steps do not copy it.
void ModeBattleFront::tickerStep(std::shared_ptr<std::vector<std::string>> lines,
                                 std::size_t index) {
    auto line = drawText(game.drawEnv(), (*lines)[index], 0, 0, 12);
    line->name = "tickerLine";
    // x is the line's middle, so the left edge starts exactly at the stage's right border. After
    // the move the right edge lies at stage width + line width - 800, and the line is removed
    // there.
    line->x = platform::kStageWidth + line->width() / 2;
    line->y = kTickerY;
    now->tickerAnchor->insert(line);
    platform::TweenParams move;
    move.props = {{"x", line->x - kTickerMove}};
    move.time = kTickerMs;
    visit().to(line, move, [](const auto& l) { l->removeSelf(); });
    const std::size_t next = (index + 1) % lines->size();
    visit().delay(kTickerEvery, [this, lines, next] { tickerStep(lines, next); });
}

// Takes the visit apart. The countdown is cancelled first, since its tick reads `now`. `now` is
// cleared last, and its emptiness tells a paid chain still running that the screen is gone.
void ModeBattleFront::final() {
    if (now->intervalFnc) game.platform.timers().cancel(*now->intervalFnc);
    // Runs while the visit still stands; taken out of `now` first, so the function is called from
    // here once.
    if (auto commit = std::move(now->leaderUpdateFunc)) commit();
    allDelete(*gm.status_view());
    // A first-visit scene still playing goes with the screen.
    resetView(*this, {"front_adv"});
    del(now->gameGroup);
    now.reset();
}

}  // namespace game
