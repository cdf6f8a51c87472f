// The score battle's time-up and victory, the arena's win with its news line, and the arena's
// loss.

#include <algorithm>
#include <memory>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/bulletin_row.h"
#include "core/rows/raid_score_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/fight_checks.h"
#include "rules/gifts.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/battle_outcome.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/victory.h"
#include "screens/battle/victory_rules.h"

namespace game {
namespace {

using platform::Json;

Json raidNo(const ModeGame& v) {
    // Each way back to the raid screen takes its parameter from here, so the event id is the same
    // after a win, a closed period and a time-up.
    return Json{{"no", fieldInt(v.state().raidData, "id")}};
}

// The player's record of the event, as the score battle screen loaded it (the defaults when it
// did not: a battle opened without that screen).
RaidScoreRecord raidRecord(const ModeGame& v) {
    // A copy: raidWon changes it freely and stores it back in one assignment. The id is set in any
    // case, so a default record also belongs to this account.
    RaidScoreRecord r = v.game.state.RAIDS.value_or(RaidScoreRecord{});
    r.id = v.game.state.AID;
    return r;
}

// Reads a field that may hold JSON as text or as a ready value. A missing field, a holder that is
// no object and text that does not parse all give an empty array, so callers need only test for an
// array and its size.
Json jsonText(const Json& holder, const char* key) {
    if (!holder.is_object() || !holder.contains(key)) return Json::array();
    const Json& v = holder[key];
    if (!v.is_string()) return v;
    Json parsed = platform::parseJsonValue(v.get<std::string>());
    return parsed.is_discarded() ? Json::array() : parsed;
}

void toRaidScreen(ModeGame& v) {
    v.gm.nowLoadingGroup().playFunc();
    v.gm.requestView(views::mode_quest_raid, raidNo(v));
}

// Books a win inside the event's period: computes the score, updates the record in memory, queues
// its write, and lets the chain's effect show the messages. raidVictory calls it after the gold
// has been saved and the time checked.
void raidWon(ModeGame& v) {
    Game& g = v.game;
    PlayState& st = g.state;
    RaidScoreRecord rec = raidRecord(v);
    const Json bosses = jsonText(v.state().raidData, "boss");
    const Json fought = jsonText(v.state().raidData, "bossData");
    // With no fought boss on record the base score is 0 and the win still counts.
    const double base = fought.is_array() && !fought.empty() ? numberField(fought[0], "score") : 0;
    const RaidScore sc = raidScore(base, numberField(v.state().raidData, "turn"), v.state().turn,
                                   v.state().deadCount);
    // Raised before the draw for nextLv below, which uses the new count: the third win draws with
    // 1 and 4 as its bounds.
    rec.win += 1;
    // Kept from before the addition, because the message shows the gain, the old total and the new
    // one.
    const std::int64_t totalBefore = rec.score;
    rec.score += sc.s;
    // At least 1, so the draw keeps a valid range when the boss list is empty or unreadable.
    const long long bossCount = bosses.is_array() ? std::max<long long>(1, bosses.size()) : 1;
    rec.next = v.enemies().draw(1, bossCount);
    rec.nextLv = v.enemies().draw(1, rec.win + 1);
    // Takes the new total but the old gift position, so it must run before rec.gift is overwritten
    // below.
    const TiersReached tiers =
        scoreTiers(jsonText(v.state().raidData, "scoregift"), rec.score, rec.gift);
    rec.gift = tiers.position;
    st.RAIDS = rec;
    v.state().resultPost["RAIDS"] = {{"win", rec.win},
                                     {"score", rec.score},
                                     {"gift", rec.gift},
                                     {"next", rec.next},
                                     {"nextLv", rec.nextLv}};
    std::string text;
    // The speed line appears for a factor above 1 and the penalty line for a penalty above 0; the
    // score line is added in either case.
    if (sc.m > 1) text += getText("battle.raid.speedBonus", {significant14(sc.m)});
    if (sc.p > 0) text += getText("battle.raid.deathPenalty", sc.p);
    text += getText("battle.raid.score",
                    {std::to_string(sc.s), std::to_string(totalBefore), std::to_string(rec.score)});
    const std::string table = fieldText(v.state().raidData, "tablename");
    // The score and the gift position are written before the gifts are paid, so a failure
    // between them never pays a tier twice; the gifts' own chain is journalled.
    PaidChain chain{"saveRaidScore"};
    // The statement and the leaves both copy values out of rec, so the step is built after win,
    // score and gift have their final values.
    ChainStep step = ChainStep::bestEffortSql(table, scoreUpsertStatement(table, st.AID, rec));
    step.found = {accountCheck(std::to_string(st.AID))};
    step.leaves = {{table,
                    {{"id", std::to_string(st.AID)}},
                    {{"win", std::to_string(rec.win)},
                     {"score", std::to_string(rec.score)},
                     {"gift", std::to_string(rec.gift)}}}};
    chain.steps.push_back(std::move(step));
    Json gifts = Json::array();
    for (const auto& gj : tiers.gifts) gifts.push_back(gj);
    // Everything is captured by value, since rec, tiers and text are locals of a function that may
    // have returned by then. The dialogs follow one another through their callbacks: score, then
    // gifts if there are some, then the win count, whose button leads to the raid screen.
    chain.effects.push_back([&v, text, gifts, win = rec.win] {
        v.gm.nowLoadingGroup().stopFunc();
        const auto won = [&v, win] {
            battleMessage(v, {getText("battle.raid.won", win)}, {"2"}, [&v] { toRaidScreen(v); });
        };
        battleMessage(v, {text}, {""}, [&v, gifts, won] {
            // With no tier reached the gift call and its message are skipped. Otherwise the
            // loading overlay covers the payment and is stopped before the next dialog opens.
            if (gifts.empty()) return won();
            v.gm.nowLoadingGroup().playFunc();
            addGiftFunc(
                v, gifts.dump(), DiamondLogCase::ScoreGift, [&v, won](const std::string& summary) {
                    v.gm.nowLoadingGroup().stopFunc();
                    battleMessage(v, {getText("battle.raid.giftTaken", {summary})}, {""}, won);
                });
        });
    });
    g.paidChains.run(std::move(chain));
}

// First step of a score battle's victory: saves the gold and pieces, then asks whether the event
// is still running. A win that ends after the period keeps its gold but leaves the raid record as
// it was and shows one message before the raid screen.
void raidVictory(ModeGame& v) {
    Game& g = v.game;
    PlayState& st = g.state;
    const std::string aid = std::to_string(st.AID);
    PaidChain chain{"raidGold"};
    // Gold with the pieces picked up, which would be lost otherwise.
    chain.steps.push_back(ChainStep::save("players", {{"id", aid}},
                                          rowValues(*st.PLAYERS, {"gold", "piece", "piecetotal"}),
                                          FieldList{}));
    chain.effects.push_back([&v] {
        redrawHeader(v, HeaderNumber::Gold);
        checkRaidTime(v, fieldText(v.state().raidData, "starttime"),
                      fieldText(v.state().raidData, "endtime"), [&v](bool inside) {
                          if (inside) return raidWon(v);
                          v.gm.nowLoadingGroup().stopFunc();
                          battleMessage(v, {getText("battle.raid.overPeriod")}, {"4"},
                                        [&v] { toRaidScreen(v); });
                      });
    });
    g.paidChains.run(std::move(chain));
}

void toArena(ModeGame& v) {
    v.gm.nowLoadingGroup().playFunc();
    v.gm.requestView(views::mode_battle_front, Json::object());
}

// A win leaves the affirmation alone and a loss clears it, hence the flag. The old and the new
// values of one save must be built with the same flag, so that they cover the same columns.
FieldList arenaValues(const ArenaRecord& b, bool withAffirmation) {
    if (withAffirmation)
        return rowValues(b, {"win", "winpt", "total", "battleid", "interval", "affirmation"});
    return rowValues(b, {"win", "winpt", "total", "battleid", "interval"});
}

// Best effort: the board's ten newest lines with this one.
void postClassUpNews(Game& g, const std::string& name, std::int64_t newClass) {
    // Reads the board and writes it back with the new line. A failed read ends here, since writing
    // then would replace a board whose lines are not known.
    g.remote.getDBsql(
        "battleBulletin", bulletinReadStatement(), [&g, name, newClass](const HttpResult& r) {
            if (r.isError) return;
            const Reply reply = classifyReply(r);
            // A reply that is not JSON counts as an empty board, so the new line becomes the
            // first.
            const Json rows = reply.kind == ReplyKind::Json ? reply.json : Json::array();
            const auto lines = newsBoard(
                rows, {0, getText("battle.arena.classNews", {name, std::to_string(newClass)}),
                       g.state.TimeMaster});
            g.remote.getDBsql("battleBulletin", bulletinUpsertStatement(lines),
                              [](const HttpResult&) {});
        });
}

// Counts an arena win and, at the tenth, pays the streak, resets it and raises the class. The
// records change in memory first; one chain then saves them, and the news and messages wait in its
// effect.
void arenaVictory(ModeGame& v) {
    Game& g = v.game;
    PlayState& st = g.state;
    if (!st.BATTLES || !st.MASTERS) {
        platform::logError("an arena win with no arena record loaded: nothing written");
        NetworkErrorMessage(v);
        return;
    }
    ArenaRecord& b = *st.BATTLES;
    // b refers to the live record, so the old values must be taken before the first change to it.
    const FieldList found = arenaValues(b, false);
    const std::int64_t cls = st.MASTERS->class_;
    b.win += 1;
    std::string text = getText("battle.arena.win",
                               {std::to_string(b.win), std::to_string(getTmpWinpt(b.win, cls))});
    bool classUp = false;
    // A streak of 9 becomes 10 here: the text is replaced, the points are added and the streak
    // returns to 0. A streak of 3 becomes 4, and the message only quotes what it is worth so far.
    if (b.win >= 10) {
        // Uses cls, read before the class changes, so the ten wins are paid at the class they were
        // won in.
        const std::int64_t pts = getTmpWinpt(10, cls);
        text = getText("battle.arena.tenWins", pts);
        addWinpt(st, pts);
        b.win = 0;
        b.battleid = "";
        b.interval = st.TimeMaster;
        classUp = true;
    }
    const std::string aid = std::to_string(st.AID);
    PaidChain chain{"arenaWin"};
    chain.steps.push_back(ChainStep::save("battles", {{"id", aid}}, arenaValues(b, false), found));
    // Ten wins at class 100 or above pay and reset the streak, but the class is neither changed
    // nor announced.
    const bool rises = classUp && cls < 100;
    if (rises) {
        st.MASTERS->class_ = classUpValue(cls, 1).value;
        // The old class goes along from cls, because the record in memory already holds the new
        // one.
        chain.steps.push_back(ChainStep::save("masters", {{"id", aid}},
                                              {{"class", std::to_string(st.MASTERS->class_)}},
                                              {{"class", std::to_string(cls)}}));
    }
    chain.effects.push_back([&v, text, classUp, rises] {
        // The news line follows the class once it is saved.
        if (rises)
            postClassUpNews(v.game, v.game.state.MASTERS->name, v.game.state.MASTERS->class_);
        // A tenth win without a rise goes to the arena with no dialog; the overlay keeps running
        // since toArena wants it shown.
        if (classUp && !rises) return toArena(v);
        v.gm.nowLoadingGroup().stopFunc();
        // The win message comes first in both remaining cases; after a rise a second one with the
        // class picture follows before the arena opens.
        battleMessage(v, {text}, {""}, [&v, rises] {
            if (!rises) return toArena(v);
            battleMessage(
                v, {getText("battle.arena.classUp", v.game.state.MASTERS->class_)}, {""},
                [&v] { toArena(v); }, "image/battle_area/class_up.png");
        });
    });
    g.paidChains.run(std::move(chain));
}

// Best effort: the opponent's row keeps the longest streak stopped against it.
void creditOpponent(Game& g, std::int64_t opponent, std::int64_t stopped) {
    // opponentOf gives 0 when no unit carries a mid, and then there is no row to credit.
    if (opponent <= 0) return;
    LoadParams params;
    params.condition.emplace_back("id", std::to_string(opponent));
    g.remote.loadDB("alerts", "first", params, [&g, opponent, stopped](const HttpResult& r) {
        if (r.isError) return;
        // The streak is stored times ten: a loss after 4 wins arrives as 5 and gives 50. A stored
        // 70 stays, a stored 30 is replaced.
        std::int64_t battle = stopped * 10;
        if (r.response != "NoData") {
            const Json row = platform::parseJsonValue(r.response);
            // A row that cannot be read ends the credit, as its stored value could be the larger
            // one. A reply of NoData instead goes on with the new value alone.
            if (!row.is_object()) return;
            battle = std::max(battle, static_cast<std::int64_t>(numberField(row, "battle")));
        }
        g.remote.saveDB(
            "alerts", {{"id", std::to_string(opponent)}},
            {{"battle", std::to_string(battle)}, {"battleid", std::to_string(g.state.AID)}},
            [](const HttpResult&) {});
    });
}

// Takes the mid of the first enemy unit that has one; the units may come as an object or as an
// array, and both are searched in their own order.
std::int64_t opponentOf(const ModeGame& v) {
    const Json& units = v.state().enemyUnits;
    if (units.is_object()) {
        for (const auto& [key, unit] : units.items())
            if (unit.is_object() && unit.contains("mid")) return fieldInt(unit, "mid");
    } else if (units.is_array()) {
        for (const auto& unit : units)
            if (unit.is_object() && unit.contains("mid")) return fieldInt(unit, "mid");
    }
    return 0;
}

// The class one lower, saved, then its message; then `then`.
void lowerClass(ModeGame& v, const std::shared_ptr<std::function<void()>>& then) {
    // MASTERS must be loaded and the class above 1; arenaLoss checks both before it calls. The
    // function behind `then` must be set, as it is called without a test.
    MasterRecord& m = *v.game.state.MASTERS;
    const std::int64_t cls = m.class_;
    m.class_ = classUpValue(cls, -1).value;
    const std::string aid = std::to_string(v.game.state.AID);
    PaidChain chain{"arenaClassDown"};
    chain.steps.push_back(ChainStep::save("masters", {{"id", aid}},
                                          {{"class", std::to_string(m.class_)}},
                                          {{"class", std::to_string(cls)}}));
    // `then` is shared, so it lives on through the save and the dialog and runs when the dialog
    // closes.
    chain.effects.push_back([&v, then] {
        v.gm.nowLoadingGroup().stopFunc();
        battleMessage(
            v, {getText("battle.arena.classDown", v.game.state.MASTERS->class_)}, {""},
            [then] { (*then)(); }, "image/battle_area/class_down.png");
    });
    v.game.paidChains.run(std::move(chain));
}

// Ends a streak: pays the affirmed wins if there are any, clears the record, saves it, then lowers
// the class and returns to the arena. done runs just before the view is requested; without a
// loaded record it does not run, and an error is shown instead.
void arenaLoss(ModeGame& v, std::function<void()> done) {
    Game& g = v.game;
    PlayState& st = g.state;
    if (!st.BATTLES || !st.MASTERS) {
        platform::logError("an arena loss with no arena record loaded: nothing written");
        NetworkErrorMessage(v);
        return;
    }
    ArenaRecord& b = *st.BATTLES;
    // Taken before addWinpt and the resets, for the same reason as in arenaVictory.
    const FieldList found = arenaValues(b, true);
    const std::int64_t cls = st.MASTERS->class_;
    std::string text;
    // Affirmed wins are paid by their own count whatever the streak is: an affirmation of 6 pays
    // for 6 wins. Without one nothing is added, and the text names the worth of the streak that is
    // lost.
    if (b.affirmation > 0) {
        const std::int64_t pts = getTmpWinpt(b.affirmation, cls);
        text = getText("battle.arena.affirmed", pts);
        addWinpt(st, pts);
    } else {
        text = getText("battle.arena.forfeit", getTmpWinpt(b.win, cls));
    }
    // Must be read before the reset below; a streak of 4 counts as 5 for the opponent.
    const std::int64_t stopped = b.win + 1;
    b.win = 0;
    b.battleid = "";
    b.affirmation = 0;
    b.interval = st.TimeMaster;
    v.gm.nowLoadingGroup().playFunc();
    const std::string aid = std::to_string(st.AID);
    PaidChain chain{"arenaLoss"};
    chain.steps.push_back(ChainStep::save("battles", {{"id", aid}}, arenaValues(b, true), found));
    // Shared because two paths end in it: directly at the lowest class, or after lowerClass has
    // shown its message.
    auto finish = std::make_shared<std::function<void()>>([&v, done] {
        if (done) done();
        v.gm.requestView(views::mode_battle_front, Json::object());
    });
    // The class falls only once the first message has closed.
    chain.effects.push_back([&v, text, finish] {
        v.gm.nowLoadingGroup().stopFunc();
        battleMessage(v, {text}, {""}, [&v, finish] {
            // The overlay was stopped for the dialog and starts again to cover the class save or
            // the change of view.
            v.gm.nowLoadingGroup().playFunc();
            if (v.game.state.MASTERS->class_ <= 1) return (*finish)();
            lowerClass(v, finish);
        });
    });
    g.paidChains.run(std::move(chain));
    // Does not wait for the chain's result: the credit is separate from the player's own save, and
    // no message depends on it.
    creditOpponent(g, opponentOf(v), stopped);
}

// Ends the battle when time runs out: the phase is set at once, before the fade, so the battle
// already counts as over while the foe disappears.
void timeUpFunc(ModeGame& v) {
    v.game.bgm.stop();
    v.state().phase = BattlePhase::gameover;
    const auto messages = [&v] {
        battleMessage(v, {getText("battle.raid.timeUp.1"), getText("battle.raid.timeUp.2")},
                      {"4", "3"}, [&v] { v.gm.requestView(views::mode_quest_raid, raidNo(v)); });
    };
    // Looks up the entry one below enemyDataIndex, so an index of 5 finds the foe stored under 4.
    const auto last = v.state().enemyData.find(v.state().enemyDataIndex - 1);
    // With no such foe on display there is nothing to fade, and the messages open at once;
    // otherwise they wait for the end of the one-second fade.
    if (last == v.state().enemyData.end() || !last->second || !last->second->exists())
        return messages();
    v.visit().to(last->second, tween({{"alpha", 0}}, 1000, 0, platform::Easing::Linear, messages));
}

}  // namespace

namespace outcome {

void raidClear(ModeGame& v) {
    raidVictory(v);
}

void arenaClear(ModeGame& v) {
    arenaVictory(v);
}

void battleLose(ModeGame& v, std::function<void()> done) {
    arenaLoss(v, std::move(done));
}

void timeUp(ModeGame& v) {
    timeUpFunc(v);
}

}  // namespace outcome

}  // namespace game
