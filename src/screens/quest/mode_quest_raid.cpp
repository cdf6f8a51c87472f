/*
 * Runs the raid event screen from loading to the handover to battle. init() starts two loads in
 * sequence, first the event row and then the player's score row from the table that row names, and
 * play() draws once both flags are set. The boss shown is worked out from the event's boss list
 * and the next and nextLv held in game.state.RAIDS. From there the player can look at gifts, pay
 * diamonds for another opponent, or pay stamina and go to the battle view. now_ holds the visit's
 * fields until final(), and its busy flag keeps a refresh and a start from overlapping.
 */
#include "screens/quest/mode_quest_raid.h"

#include <algorithm>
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
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/diamond_log.h"
#include "rules/diamond_shop.h"
#include "rules/fight_checks.h"
#include "rules/main_hud.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/score_battle_rules.h"
#include "rules/stamina_refill.h"
#include "screens/battle/victory_rules.h"
#include "screens/quest/quest_kit.h"
#include "screens/quest/quest_start.h"
#include "screens/quest/raid_refresh.h"

namespace game {

namespace {

using platform::Json;
using quest::numberIn;
using quest::shrinkTo;

constexpr double kCx = platform::kStageWidth / 2;
const platform::Color kRed{220, 30, 30, 255};
// The score-gift list's total stands between its header window and the rows.
constexpr double kGiftTotalY = ScoreOverlay::kHeaderY + 30;

// Reads a field as text whether the server sent a string or a number, so "open": 1 and "open": "1"
// both give "1". A missing key, a null, a boolean or a row that is not an object gives an empty
// string.
std::string text(const Json& row, const char* key) {
    if (!row.is_object() || !row.contains(key)) return {};
    const Json& v = row[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

// Positions the group before inserting it. Without a name, the one the group already has is left
// alone.
void put(platform::Group& parent, const std::shared_ptr<platform::Group>& t, double x, double y,
         const char* name = nullptr) {
    t->x = x;
    t->y = y;
    if (name) t->name = name;
    parent.insert(t);
}

// Logged once per event and column.
void logOnce(std::int64_t event, const std::string& what) {
    // The key includes the message text, so two different problems of one event are both logged,
    // while the same problem met again on a redraw or a reopened list is not repeated.
    platform::Log::get().once(platform::LogLevel::Warn,
                              "score:" + std::to_string(event) + ":" + what,
                              "score battle " + std::to_string(event) + ": " + what);
}

}  // namespace

ModeQuestRaid::ModeQuestRaid(Game& g) : View(g) {}
ModeQuestRaid::~ModeQuestRaid() = default;

// The order matters: beginVisit() must come first because the lines after it write into now_, and
// eventNo must be set before loadEvent(), which uses it as the load condition. A post without "no"
// loads event 0.
void ModeQuestRaid::init(const Post& post) {
    beginVisit(now_);
    now_->gameGroup = gm.camera()->newGroup();
    now_->gameGroup->name = "questRaid";
    now_->mainGroup = now_->gameGroup->newGroup();
    now_->overlayGroup = now_->gameGroup->newGroup();
    now_->overlay = std::make_unique<ScoreOverlay>(*this, now_->mainGroup);
    game.bgm.loadPlay("sound/bgm_home.wav");
    gm.nowLoadingGroup().playFunc();
    makeMenu(*this, "set");
    now_->eventNo = numberIn(post, "no", 0);
    // Starts from a blank record so that scores of another event are not shown here, and so that
    // the later dereferences of RAIDS have a value even when the player has no row yet.
    game.state.RAIDS = RaidScoreRecord{};
    loadEvent();
}

// Loads the event row and sorts the outcomes: no data leads to the title, a reply that is not a
// JSON object to the network error, and a row whose "open" is not "1" to home. An accepted row
// goes on to loadUser(), which cannot run in parallel because the name of its table comes from
// this row.
void ModeQuestRaid::loadEvent() {
    LoadParams params;
    params.condition = {{"id", ConditionValue(now_->eventNo)}};
    game.remote.loadDB("raidMasters", "first", params,
                       visit().guard([this](const HttpResult& result) {
                           const Reply reply = classifyReply(result);
                           if (reply.kind == ReplyKind::NoData) return closedMessage("title");
                           if (reply.kind != ReplyKind::Json || !reply.json.is_object())
                               return NetworkErrorMessage(*this);
                           now_->raidData = reply.json;
                           if (text(now_->raidData, "open") != "1") return closedMessage("home");
                           now_->tableName = text(now_->raidData, "tablename");
                           now_->loaddata = true;
                           loadUser();
                       }));
}

// Loads the player's own row from the event's table. NoData is a normal answer here, unlike in
// loadEvent(): the blank record from init() stays in use and the screen is drawn with it.
void ModeQuestRaid::loadUser() {
    LoadParams params;
    params.condition = {{"id", ConditionValue(game.state.AID)}};
    game.remote.loadDB(now_->tableName, "first", params,
                       visit().guard([this](const HttpResult& result) {
                           const Reply reply = classifyReply(result);
                           if (reply.kind == ReplyKind::Json && reply.json.is_object()) {
                               if (auto row = parseRow<RaidScoreRecord>(reply.json))
                                   game.state.RAIDS = *row;
                           } else if (reply.kind != ReplyKind::NoData) {
                               return NetworkErrorMessage(*this);
                           }
                           // Set last, since play() may draw on the next frame and drawScreen()
                           // reads RAIDS.
                           now_->loaduser = true;
                       }));
}

// Ends the loading display, shows the closed notice and leaves once it is dismissed. "title"
// selects the title view; other values lead to home.
void ModeQuestRaid::closedMessage(const char* then) {
    gm.nowLoadingGroup().stopFunc();
    MessageContent c;
    c.souce = {game.text("raid.closed1"), game.text("raid.closed2")};
    c.navi = {"4", "2"};
    // Copied into a string because the callback runs after this method has returned and should not
    // depend on the caller's pointer.
    const std::string to = then;
    makeMessage(*this, std::move(c), std::nullopt, visit().guard([this, to] {
        gm.setView(to == "title" ? views::mode_title : views::mode_home);
    }));
}

void ModeQuestRaid::play(const platform::FrameEvent&) {
    Mode& step = now_->mode;
    // A plain if followed by another, not an else, so the frame that finds both flags set also
    // draws.
    if (step == Mode::Loading && now_->loaddata && now_->loaduser) step = Mode::Draw;
    if (step == Mode::Draw) {
        // Leaves Draw before drawing: drawScreen() may return early through closedMessage(), and
        // with the mode still at Draw the next frame would repeat the whole step.
        step = Mode::Idle;
        drawScreen();
    }
}

// Builds the screen once per visit from raidData and RAIDS. It also fills now_->bosses and
// now_->boss, which refresh() and toBattle() rely on, so the buttons that lead there are created
// after both are set.
void ModeQuestRaid::drawScreen() {
    const JsonList list = jsonListOf(now_->raidData, "boss");
    // A malformed list is logged and the code carries on; the check for a missing boss below
    // decides whether there is something to show.
    if (!list.ok) logOnce(now_->eventNo, "the boss list is not a JSON list");
    now_->bosses = sortedByI(list.list);
    const RaidScoreRecord& r = *game.state.RAIDS;
    now_->boss = bossOfTheMoment(now_->bosses, r.next, r.nextLv);
    if (!now_->boss) {
        logOnce(now_->eventNo, "no boss to show");
        return closedMessage("home");
    }
    if (now_->boss->indexReset)
        logOnce(now_->eventNo, "a stored next beyond the boss list counts as 1");
    const int no = static_cast<int>(numberIn(now_->boss->entry, "no", 0));
    const CharaRecord chara = lookupCharaData(no);
    // Writes the looked-up name into the entry itself, because toBattle() reads it from there for
    // the stage name and passes the same entry to the battle.
    now_->boss->entry["name"] = chara.name;

    const DrawEnv env = game.drawEnv();
    platform::Group& g = *now_->mainGroup;
    placeImage(env, g, "image/quest/back_quest.png", kCx, platform::kStageHeight / 2);
    // Centred and 40 larger than the stage both ways, so it overhangs by 20 on each side.
    auto veil = g.newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth + 40,
                          platform::kStageHeight + 40);
    veil->setFillColor(0, 0, 0, 200);
    // Header.
    auto back = placeImage(env, g, "image/ui/button_back.png", 30, 70);
    back->name = "raidBack";
    Push(game, back, [this](const platform::TapEvent&) { gm.setView(views::mode_home); });
    placeImage(env, g, "image/home/title.png", kCx, 70);
    auto title =
        drawText(env, text(now_->raidData, "name"), 0, 0, 14, std::nullopt, TextStyle::Full);
    shrinkTo(*title, 170);
    put(g, title, kCx, 70, "raidTitle");
    auto rule = placeImage(env, g, "image/battle_area/rule.png", 285, 70);
    rule->name = "raidRule";
    Push(game, rule, [this](const platform::TapEvent&) { showRules(); });
    // The challenge period in the device's zone.
    const auto& cal = game.platform.calendar();
    // For display only; start() hands the same two fields to checkRaidTime() for the actual
    // decision.
    const auto when = [&](const char* key) {
        return cal.format("%Y/%m/%d %H:%M", numberIn(now_->raidData, key, 0));
    };
    put(g, drawText(env, game.text("raid.period", {when("starttime"), when("endtime")}), 0, 0, 11),
        kCx, 108, "raidPeriod");
    // The boss.
    auto piece = makeCharaPiece(env, UnitType::enemy, {no, chara.atb});
    piece->x = 60;
    piece->y = 170;
    piece->name = "bossPiece";
    g.insert(piece);
    put(g,
        drawText(env, chara.name + " Lv" + std::to_string(now_->boss->level), 0, 0, 14,
                 std::nullopt, TextStyle::Full),
        190, 148, "bossName");
    // One star per rarity step, as the prize corner and the card show it.
    for (int s = 1; s <= chara.rare; ++s)
        placeImage(env, g, "image/home/rare.png", 120 + 14 * s, 166)->name = "bossStar";
    put(g,
        drawText(
            env,
            game.text("raid.bossScore", {std::to_string(numberIn(now_->boss->entry, "score", 0))}),
            0, 0, 12),
        190, 184, "bossScore");
    put(g, drawText(env, "HP " + std::to_string(numberIn(now_->boss->entry, "hp", 0)), 0, 0, 12),
        190, 200, "bossHp");
    // Cost, turns and the refresh.
    put(g, drawText(env, game.text("quest.cost", {text(now_->raidData, "power")}), 0, 0, 12), 130,
        235, "raidCost");
    put(g, drawText(env, game.text("raid.turns", {text(now_->raidData, "turn")}), 0, 0, 12), 230,
        235, "raidTurn");
    // A refresh is offered from a win value of 2 upwards; at 0 or 1 the button is not created, and
    // this is the one place here that leads to askRefresh().
    if (r.win > 1) {
        auto reload = placeImage(env, g, "image/score/button_reload.png", 40, 235);
        reload->name = "raidRefresh";
        Push(game, reload, [this](const platform::TapEvent&) { askRefresh(); });
    }
    auto battle = placeImage(env, g, "image/battle_area/button_battle.png", kCx, 280);
    battle->name = "raidBattle";
    Push(game, battle, [this](const platform::TapEvent&) { start(); });
    placeImage(env, g, "image/score/frame_score.png", kCx, 330);
    put(g, drawText(env, std::to_string(r.score), 0, 0, 14, std::nullopt, TextStyle::Full), kCx,
        330, "raidScore");
    auto gifts = placeImage(env, g, "image/score/button_gift.png", kCx, 368);
    gifts->name = "raidGifts";
    Push(game, gifts, [this](const platform::TapEvent&) { openScoreGifts(false); });
    auto rankGifts = placeImage(env, g, "image/score/button_ranking_gift.png", 85, 406);
    rankGifts->name = "raidRankGifts";
    Push(game, rankGifts, [this](const platform::TapEvent&) { openRankGifts(); });
    auto ranking = placeImage(env, g, "image/score/button_ranking.png", 235, 406);
    ranking->name = "raidRanking";
    Push(game, ranking, [this](const platform::TapEvent&) { openRanking(); });

    // Opens the rules by themselves on the first visit. The mark is saved before they are shown,
    // and its key does not include the event number, so a later event does not open them again.
    const auto seen = game.files.dataLoadSys(kRuleKey);
    if (!seen || seen->empty()) {
        game.files.dataSaveSys(kRuleKey, "true");
        showRules();
    }
    // Ends the loading display that init() started; the early exit above does so through
    // closedMessage().
    gm.nowLoadingGroup().stopFunc();
}

// Text and navi are pushed together so that the page at one index finds its navi at the same
// index. With no pages, no message is opened.
void ModeQuestRaid::showRules() {
    MessageContent c;
    for (const RulesPage& p : scoreBattleRules()) {
        c.souce.push_back(p.text);
        c.navi.push_back(p.navi);
    }
    if (c.souce.empty()) return;
    makeMessage(*this, std::move(c), std::nullopt, nullptr, 230);
}

void ModeQuestRaid::askRefresh() {
    MessageContent c;
    c.souce = {game.text("raid.refreshQuestion")};
    c.souceImage = {{messageButton("image/ui/ok.png", 220, visit().guard([this] {
                         const PlayState& s = game.state;
                         // Checked at the tap and not when the question opens, since the state may
                         // have changed in between. A balance equal to kRefreshPrice is enough;
                         // one below it opens the purchase menu instead.
                         if (!s.PLAYERS || now_->busy) return;
                         if (s.PLAYERS->diamond < kRefreshPrice)
                             return inappMenu(*this, now_->gameGroup, nullptr);
                         refresh();
                     })),
                     messageButton("image/ui/button_no.png", 100, [] {})}};
    makeMessage(*this, std::move(c));
}

// Pays for and applies a new opponent. busy goes up first so that a second tap or a start is
// turned away while the chain is running.
void ModeQuestRaid::refresh() {
    PlayState& s = game.state;
    now_->busy = true;
    gm.nowLoadingGroup().playFunc();
    const RaidScoreRecord& r = *s.RAIDS;
    // The pair is drawn before the chain is built because the chain is given it as an argument.
    // The current next and nextLv go in along with the number of bosses and the win value.
    const RaidPair pair = refreshPair(
        [this](long long lo, long long hi) { return game.platform.random().intIn(lo, hi); },
        static_cast<std::int64_t>(now_->bosses.size()), r.win, {r.next, r.nextLv});
    PaidChain chain = raidRefreshChain(s, now_->tableName, pair);
    if (game.ui.TimeFnc) redrawHeader(*this, HeaderNumber::Diamond);
    // The log effect captures the game and not this screen, and has no visit guard, so the
    // spending is recorded even if the visit has ended. The amount is negative because diamonds
    // leave the balance.
    Game& g = game;
    chain.effects.push_back(
        [&g] { diamondLog(g, DiamondLogCase::OpponentChange, -kRefreshPrice); });
    // This effect uses now_, hence the guard. Dismissing the message enters the screen again,
    // which loads the rows anew and draws the new opponent; busy needs no clearing because the new
    // visit has its own fields.
    chain.effects.push_back(visit().guard([this] {
        gm.nowLoadingGroup().stopFunc();
        MessageContent c;
        c.souce = {game.text("raid.refreshed")};
        makeMessage(*this, std::move(c), std::nullopt, visit().guard([this] {
            gm.setView(views::mode_quest_raid,
                       Json{{"no", numberIn(now_->raidData, "id", now_->eventNo)}});
        }));
    }));
    game.paidChains.run(std::move(chain));
}

// The checks run in a fixed order, party, period, then stamina, and pay() is reached once they
// have passed, so a refused start costs nothing.
void ModeQuestRaid::start() {
    if (now_->busy) return;
    partyCheckFunc(*this, visit().guard([this] {
        // Tested again because the party check may call back later, when a payment or a refresh
        // has already begun.
        if (now_->busy) return;
        gm.nowLoadingGroup().playFunc();
        checkRaidTime(*this, text(now_->raidData, "starttime"), text(now_->raidData, "endtime"),
                      visit().guard([this](bool inside) {
                          PlayState& s = game.state;
                          if (!inside) {
                              gm.nowLoadingGroup().stopFunc();
                              MessageContent c;
                              c.souce = {game.text("raid.outOfPeriod")};
                              c.navi = {"4"};
                              c.souceImage = {{messageButton("image/ui/ok.png", 160, [] {})}};
                              makeMessage(*this, std::move(c));
                              return;
                          }
                          if (!s.PLAYERS || !s.MASTERS) return;
                          // Stamina equal to the cost is enough: with a cost of 5, a player at 5
                          // goes on to pay() and one at 4 gets the refill menu. A missing cost
                          // counts as 0.
                          if (s.PLAYERS->power < numberIn(now_->raidData, "power", 0)) {
                              gm.nowLoadingGroup().stopFunc();
                              healPowerMenu(*this, now_->gameGroup,
                                            visit().guard([this] { reenter(); }));
                              return;
                          }
                          pay();
                      }));
    }));
}

// Goes through init() again with the same event, so the rows are loaded afresh after a refill.
void ModeQuestRaid::reenter() {
    gm.setView(views::mode_quest_raid, Json{{"no", now_->eventNo}});
}

// Takes the stamina and enters the battle from the chain's effect, not directly after run(), so
// that the battle follows the payment.
void ModeQuestRaid::pay() {
    now_->busy = true;
    PaidChain chain = questStartChain(game.state, numberIn(now_->raidData, "power", 0));
    // Named here because questStartChain() is told only the state and the cost, not that this is a
    // raid.
    chain.name = "raidStart";
    chain.effects.push_back(visit().guard([this] {
        const JsonList adv = jsonListOf(now_->raidData, "adv");
        if (!adv.ok) logOnce(now_->eventNo, "the opening story is not a JSON list");
        // The opening story plays while win is 0 and the event has one; its end callback then
        // calls toBattle(). With a win of 1, or an empty list, the battle starts straight away.
        if (game.state.RAIDS->win == 0 && !adv.list.empty()) {
            makeADV(*this, adv.list, nullptr, visit().guard([this] {
                gm.nowLoadingGroup().playFunc();
                toBattle();
            }));
            return;
        }
        toBattle();
    }));
    game.paidChains.run(std::move(chain));
}

// Clears the helper and friend values first, so that a choice left from another quest does not
// reach the raid. The post carries the whole event row and the boss entry, and a boss at level 3
// gives a stage name ending in " Lv3".
void ModeQuestRaid::toBattle() {
    makeMenu(*this, "del");
    PlayState& s = game.state;
    s.HELPER.reset();
    s.FRIEND_APP_QTY.reset();
    s.MESSAGE_LOAD = 0;
    Json post = {{"questtype", "raid"},
                 {"areaName", game.text("raid.areaName")},
                 {"stageName", now_->boss->entry.value("name", std::string()) + " Lv" +
                                   std::to_string(now_->boss->level)},
                 {"raidData", now_->raidData},
                 {"boss", now_->boss->entry}};
    gm.requestView(views::mode_game, post);
}

// The overlay is closed while its groups still exist, then the groups are deleted, and now_ is
// emptied last because the steps before it read from it.
void ModeQuestRaid::final() {
    if (now_->overlay) now_->overlay->close();
    if (now_->gameGroup) allDelete(*now_->gameGroup);
    del(now_->gameGroup);
    now_.reset();
}

// Opens the score gift list. The filter lives in the argument and not in the visit: the toggle
// calls this method again with the opposite value and the header and rows are rebuilt.
void ModeQuestRaid::openScoreGifts(bool filter) {
    const DrawEnv env = game.drawEnv();
    now_->overlay->open(*now_->overlayGroup, game.text("raid.scoreGifts"), nullptr);
    platform::Group& h = now_->overlay->header();
    auto note = drawText(env, game.text("raid.scoreGiftNote"), 0, 0, 10);
    shrinkTo(*note, 170);
    put(h, note, 110, ScoreOverlay::kHeaderY + 6, "scoreGiftNote");
    // The total in its frame just under the header window, clear of the note.
    auto frame = placeImage(env, h, "image/score/frame_score.png", 110, kGiftTotalY);
    frame->xScale = frame->yScale = 0.3;
    put(h, drawText(env, std::to_string(game.state.RAIDS->score), 0, 0, 11), 110, kGiftTotalY,
        "scoreGiftTotal");
    auto toggle = makeFreeButton(env, game.text("raid.toggle"));
    toggle->x = 270;
    toggle->y = ScoreOverlay::kHeaderY + 12;
    toggle->name = "scoreGiftToggle";
    h.insert(toggle);
    Push(game, toggle, [this, filter](const platform::TapEvent&) { openScoreGifts(!filter); });

    const JsonList list = jsonListOf(now_->raidData, "scoregift");
    if (!list.ok) logOnce(now_->eventNo, "the score gifts are not a JSON list");
    const RaidScoreRecord& r = *game.state.RAIDS;
    // The player's score and stored gift value go in with the list, and the resulting rows already
    // say which gifts were received.
    const auto rows = scoreGiftRows(sortedByI(list.list), filter, r.score, r.gift);
    for (const ScoreGiftRow& row : rows) {
        auto g = giftRow(*this, row.gift, false);
        g->name = "scoreGift_" + std::to_string(row.position);
        put(*g, drawText(env, game.text("raid.giftScore", {std::to_string(row.score)}), 0, 0, 11),
            105, -8, "scoreGiftScore");
        if (row.received)
            put(*g, drawText(env, game.text("raid.received"), 0, 0, 11, kRed), 105, 10,
                "scoreGiftReceived");
        now_->overlay->append(g);
    }
    // Tests the resulting rows and not the source list, so a filter that leaves nothing also shows
    // the notice.
    if (rows.empty()) now_->overlay->showEmpty(game.text("raid.noData"));
}

void ModeQuestRaid::openRankGifts() {
    const DrawEnv env = game.drawEnv();
    now_->overlay->open(*now_->overlayGroup, game.text("raid.rankGifts"), nullptr);
    auto note = drawText(env, game.text("raid.rankGiftNote"), 0, 0, 10);
    shrinkTo(*note, 300);
    put(now_->overlay->header(), note, kCx, ScoreOverlay::kHeaderY + 12, "rankGiftNote");
    const JsonList list = jsonListOf(now_->raidData, "rankgift");
    if (!list.ok) logOnce(now_->eventNo, "the rank gifts are not a JSON list");
    // Returns after the header and its note are in place, so an event without rank gifts still
    // opens a titled window with a notice.
    if (list.list.empty()) return now_->overlay->showEmpty(game.text("raid.noRankGifts"));
    // Appends the heading of a range and then its gifts, since the order of the append() calls is
    // what ties gifts to their heading.
    for (const RankGiftRange& range : rankGiftRanges(sortedByI(list.list), game.state.LangMaster)) {
        auto heading = drawText(env, range.heading, 0, 0, 13, std::nullopt, TextStyle::Full);
        heading->name = "rankGiftHeading";
        now_->overlay->append(heading);
        for (const Json& gift : range.gifts) now_->overlay->append(giftRow(*this, gift, true));
    }
}

}  // namespace game
