// A battle's end: the arithmetic over its edge cases, and the victory run through the real
// screen against the fake transport (the order of the writes, a failure midway).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/scene_manager.h"
#include "core/text_data.h"
#include "mode_game_fixture.h"
#include "screens/battle/victory.h"
#include "screens/battle/victory_rules.h"

namespace game::testing {
namespace {

using platform::Json;

// The first three rows change one condition at a time. With 20 rows, turn 29 still earns a star
// and turn 30 does not. The multiplier follows the star count: 0 or 1 star pays 1, 2 pay 1.5 and 3
// pay 2.
TEST(VictoryRules, StarsAndMultiplier) {
    const struct {
        int buster, max, turn, rows, dead, bonus;
        double mult;
    } cases[] = {
        {5, 5, 29, 20, 0, 3, 2}, {5, 5, 30, 20, 0, 2, 1.5}, {4, 5, 29, 20, 0, 2, 1.5},
        {4, 5, 30, 20, 1, 0, 1}, {4, 5, 1, 20, 2, 1, 1},
    };
    for (const auto& c : cases) {
        const Stars s = starsOf(c.buster, c.max, c.turn, c.rows, c.dead);
        EXPECT_EQ(s.bonus, c.bonus) << c.turn;
        EXPECT_EQ(s.multiplier, c.mult) << c.turn;
    }
    // 1001 * 1.5 is 1501.5, so cutting off the fraction would give 1501 and fail here.
    EXPECT_EQ(multipliedGold(1001, 1.5), 1502);
}

TEST(VictoryRules, OneLevelAtMostAndTheStarList) {
    // Level 1 ends at 25 experience: 24 + 25 = 49, and the 25 spent on the level leave 24 at level
    // 2.
    const LevelGain g = gainExp(1, 24, 3, 25);
    EXPECT_TRUE(g.rose);
    EXPECT_EQ(g.lv, 2);
    EXPECT_EQ(g.exp, 24);
    EXPECT_EQ(g.power, 21);
    EXPECT_FALSE(gainExp(1, 0, 3, 24).rose);

    // The list holds one star count per stage, and the stage number starts at 1. A stage beyond
    // the end fills the gap with zeros, and a result that is no better gives nullopt instead of a
    // list.
    EXPECT_EQ(improvedStars("", 1, 2), "2");
    EXPECT_EQ(improvedStars("2,1", 4, 3), "2,1,0,3");
    EXPECT_EQ(improvedStars("3,1", 1, 3), std::nullopt);
    EXPECT_EQ(improvedStars("2", 1, 3), "3");
}

// Before half the turn limit the rows fit a speed multiplier of 2 - (turn - 1) * 2 / limit. With a
// limit of 10, turn 4 gives 2 - 0.6 = 1.4, while turn 5 drops straight to 1.
TEST(VictoryRules, RaidScores) {
    const struct {
        double base, limit;
        int turn, dead;
        // p is the penalty and s the final score. Turn 8 with 2 dead costs 16 and leaves 84, so
        // 100 is no plain lower bound. In the next three rows turn times dead (400, 100, 80) would
        // use up the whole base; there s becomes 100 and p the base less 100, even -40 for a base
        // of 60.
        std::int64_t p, s;
        std::string m;
    } cases[] = {
        {100, 10, 1, 0, 0, 200, "2"},
        {100, 10, 2, 0, 0, 180, "1.8"},
        {100, 10, 4, 0, 0, 140, "1.4"},
        {100, 10, 5, 0, 0, 100, "1"},
        {100, 10, 8, 2, 16, 84, "1"},
        {300, 10, 100, 4, 200, 100, "1"},
        {100, 10, 50, 2, 0, 100, "1"},
        {60, 10, 40, 2, -40, 100, "1"},
        {100, 6, 2, 0, 0, 167, "1.6666666666667"},
    };
    for (const auto& c : cases) {
        const RaidScore r = raidScore(c.base, c.limit, c.turn, c.dead);
        EXPECT_EQ(r.p, c.p) << c.base << " " << c.turn;
        EXPECT_EQ(r.s, c.s) << c.base << " " << c.turn;
        EXPECT_EQ(significant14(r.m), c.m) << c.turn;
    }
}

TEST(VictoryRules, GiftTiersInPositionOrder) {
    const Json tiers = Json::parse(R"([{"i":2,"score":500,"gift":{"type":"gold","qty":2}},
        {"i":1,"score":100,"gift":{"type":"pt","qty":1}},
        {"i":3,"score":9000,"gift":{"type":"gold","qty":3}},
        {"i":4,"score":600,"gift":{"type":"gold","qty":4}}])");
    // From position 0 a score of 550 passes the tiers at 100 and 500 but not the one at 600. The
    // input is not sorted by i, so the gift with qty 1 coming first shows that positions decide
    // the order.
    TiersReached t = scoreTiers(tiers, 550, 0);
    ASSERT_EQ(t.gifts.size(), 2u);
    EXPECT_EQ(t.gifts[0]["qty"], 1);
    EXPECT_EQ(t.position, 2);
    // Position 4 is reached first: position 3 is never granted afterwards.
    t = scoreTiers(tiers, 700, 2);
    EXPECT_EQ(t.position, 4);
    // 9500 also passes the tier at 9000, but its position 3 lies below the 4 already reached.
    EXPECT_TRUE(scoreTiers(tiers, 9500, 4).gifts.empty());
}

TEST(VictoryRules, NewsBoardKeepsTheTenNewest) {
    Json rows = Json::array();
    for (int i = 1; i <= 10; ++i)
        rows.push_back({{"id", i}, {"data", "old"}, {"modified", 100 - i}});
    // The old rows carry the times 99 down to 90, so the entry at 500 goes on top. It is passed in
    // with id 0 and comes back with id 1.
    const auto board = newsBoard(rows, {0, "new", 500});
    ASSERT_EQ(board.size(), 10u);
    EXPECT_EQ(board[0].data, "new");
    EXPECT_EQ(board[0].id, 1);
    EXPECT_EQ(board[9].modified, 91);  // the oldest (90) left
    // A backtick inside an SQL identifier is doubled so that it cannot end the quoted name early.
    EXPECT_EQ(quotedIdentifier("a`b"), "`a``b`");
}

// A quest stage won: the counters set as the battle left them.
struct Won : ModeGameFixture {
    // Three of three enemies beaten at turn 29 on a map of 20 is the three-star case, so the 1001
    // gold collected pays 2002. Experience starts at 24, one short of the next level, so this win
    // also raises the level.
    Won() {
        PlayState& s = fixture.game().state;
        s.AID = 41;
        s.PLAYERS = PlayerRecord{};
        s.PLAYERS->gold = 100;
        s.PLAYERS->exp = 24;
        s.MASTERS = MasterRecord{};
        openMap(20);
        parts.outcome->clearCheckAnswer = nullptr;  // the clear test itself
        view->state().questtype = QuestType::normal;
        view->state().area = 4;
        view->state().stage = 1;
        view->state().stageType = 1;
        view->state().enemyQty = 0;
        view->state().enemyMax = view->state().enemyBuster = 3;
        view->state().turn = 29;
        view->state().gold = 1001;
    }
    // Call this after clearCheck has started the victory. The tests that expect breaksReset
    // exactly once rely on the second touch being ignored.
    void touchVictory() {
        ms(1700);
        for (int i = 0; i < 2; ++i) {  // the second touch runs nothing
            fixture.p().injectFingerDown(1, 160, 240);
            fixture.p().injectFingerUp(1, 160, 240);
        }
    }
    // Every body sent, decoded twice (save values are encoded once more inside the body).
    std::vector<std::string> bodies() {
        // Undoes one layer of form encoding. A % without two characters after it is copied
        // unchanged, and i += 2 together with the loop's own step skips the three characters read.
        const auto decode = [](const std::string& in) {
            std::string out;
            for (size_t i = 0; i < in.size(); ++i) {
                if (in[i] == '%' && i + 2 < in.size()) {
                    out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += in[i] == '+' ? ' ' : in[i];
                }
            }
            return out;
        };
        std::vector<std::string> out;
        // An equals sign inside a save value travels as %253D: the first pass gives %3D and the
        // second the sign itself, so tests can search for plain text such as gold=2102.
        for (const auto& s : fixture.http().sent()) out.push_back(decode(decode(s.body)));
        return out;
    }
    // The pieces must occur in one and the same body, in any order, so a match cannot be put
    // together from two requests. This is a substring search: gold=210 would also match gold=2102.
    bool sentWith(std::initializer_list<std::string> pieces) {
        for (const auto& b : bodies()) {
            bool all = true;
            for (const auto& p : pieces) all = all && b.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string dump() {
        std::string out;
        for (const auto& b : bodies()) out += b + "\n";
        return out;
    }
    // Names the table of each request in sending order. The first listed name found in the raw
    // body wins, so a request adds at most one entry, and one that contains none of the names is
    // left out.
    std::vector<std::string> tables() {
        std::vector<std::string> out;
        for (const auto& s : fixture.http().sent()) {
            for (const char* t : {"quests", "masters", "players", "units", "breaks"})
                if (s.body.find(t) != std::string::npos) {
                    out.push_back(t);
                    break;
                }
        }
        return out;
    }
};

TEST(Victory, QuestWritesInOrderAndAsksForTheResult) {
    Won w;
    ASSERT_TRUE(w.view->outcome().clearCheck());
    EXPECT_EQ(w.view->state().phase, BattlePhase::clear);
    w.touchVictory();
    // The suspend record is emptied beside the first write.
    for (const char* r : {"null", "UPDATE", "UPDATE", "UPDATE"}) w.fixture.http().queueReply(r);
    w.ms(500);
    // The four replies queued above stand against these four requests. The players row goes last,
    // so the gold is paid only after the quest and master rows have been sent.
    EXPECT_EQ(w.tables(), (std::vector<std::string>{"quests", "breaks", "masters", "players"}));
    const auto& asked = w.fixture.game().gm().lastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->view, views::mode_result);
    EXPECT_EQ(asked->post["bonus"], 3);
    // The gold from before the payment has to travel in the post, because PLAYERS already holds
    // 100 + 1001 * 2 = 2102 by now.
    EXPECT_EQ(asked->post["goldBefore"], 100);
    EXPECT_EQ(w.fixture.game().state.PLAYERS->gold, 100 + 2002);
    EXPECT_EQ(w.fixture.game().state.MASTERS->lv, 2);
    EXPECT_EQ(w.fixture.game().state.QUESTS["4"].data, "3");
    // An empty journal means the chain is finished and resume has nothing left to send.
    EXPECT_EQ(w.fixture.game().paidChains.journaled(), 0u);
    EXPECT_EQ(w.calls().count("breaksReset"), 1);
}

TEST(Victory, TheTopCountersStayHiddenWhileTheGoldCountsUp) {
    Won w;
    w.view->scratch().goldTmp = 0;  // the gold still counting up when the clear comes
    // Without this check the hidden state after the frames would prove nothing.
    ASSERT_TRUE(w.view->ui().screenGroup && w.view->ui().screenGroup->shownOnStage());
    ASSERT_TRUE(w.view->outcome().clearCheck());
    for (int frame = 0; frame < 300; ++frame) w.view->controls().viewUpdate();
    EXPECT_FALSE(w.view->ui().screenGroup->shownOnStage());
    for (const auto& [name, group] : w.view->ui().counters)
        EXPECT_FALSE(group && group->shownOnStage()) << name;
    EXPECT_EQ(w.view->scratch().goldTmp, 1001) << "the count goes on in the hidden layer";
}

TEST(Victory, AFailedWriteKeepsTheRestJournaledAndAsksNothing) {
    Won w;
    ASSERT_TRUE(w.view->outcome().clearCheck());
    w.touchVictory();
    // The fourth reply refuses the players row, so the quest and master rows are already answered
    // and only the payment stays open.
    for (const char* r : {"null", "UPDATE", "UPDATE", "MISS: refused"})
        w.fixture.http().queueReply(r);
    w.ms(500);
    EXPECT_EQ(w.tables(), (std::vector<std::string>{"quests", "breaks", "masters", "players"}));
    EXPECT_EQ(w.fixture.game().paidChains.journaled(), 1u);
    const auto& asked = w.fixture.game().gm().lastAsked();
    EXPECT_TRUE(!asked || asked->view != views::mode_result);

    // The next start finishes the chain from the players row on; nothing is written twice.
    const std::string before = R"({"id":"41","power":"0","gold":"100","diamond":"0","exp":"24",)"
                               R"("pt":"0","piece":"0","piecetotal":"0"})";
    // players: not done, still as found, sent.
    for (const std::string& r : {before, before, std::string("UPDATE")})
        w.fixture.http().queueReply(r);
    // Counting from here measures the resume alone: two reads that return the old row and one
    // write make 3 requests, with the quest and master rows not repeated.
    const size_t sentBefore = w.fixture.http().sent().size();
    std::optional<ResumeReport> report;
    w.fixture.game().paidChains.resume([&](const ResumeReport& r) { report = r; });
    w.ms(500);
    ASSERT_TRUE(report) << w.dump();
    EXPECT_EQ(report->finished, 1);
    EXPECT_EQ(w.fixture.game().paidChains.journaled(), 0u);
    EXPECT_EQ(w.fixture.http().sent().size() - sentBefore, 3u);
    // The write carries finished totals, not amounts to add: gold=2102 is 100 + 2002, so sending
    // it again would not pay twice.
    EXPECT_TRUE(w.sentWith({"table@players", "gold=2102", "diamond=25", "exp=24", "power=21"}))
        << w.dump();
}

// The touch on the victory screen empties the suspend record at once, whatever the kind and
// before any write of the chain is confirmed; the journal keeps the chain itself safe.
TEST(Victory, TheTouchEmptiesTheSuspendRecordAtOnceForEveryKind) {
    for (QuestType kind : {QuestType::normal, QuestType::battle, QuestType::raid}) {
        Won w;
        PlayState& s = w.fixture.game().state;
        w.view->state().questtype = kind;
        // Both records and the raid data are filled whatever the kind, so the passes differ only
        // in questtype.
        s.BATTLES = ArenaRecord{};
        s.RAIDS = RaidScoreRecord{};
        w.view->state().raidData = Json{{"id", 3}, {"tablename", "raidScore1"}};
        ASSERT_TRUE(w.view->outcome().clearCheck()) << kind;
        w.touchVictory();
        w.ms(100);  // no write is answered
        EXPECT_TRUE(w.sentWith({"table@breaks", "data=", "battleenemy=", "map="})) << kind << "\n"
                                                                                   << w.dump();
        EXPECT_EQ(w.calls().count("breaksReset"), 1);
    }
}

TEST(Victory, NothingLeftButAPileAboveTheBottomHoldsTheClear) {
    Won w;
    w.view->state().enemyQty = 1;
    EXPECT_FALSE(w.view->outcome().clearCheck());
    w.view->state().enemyQty = 0;
    w.view->state().phase = BattlePhase::attackplayer;
    // A true result alone does not mean that a victory began: outside the input phase clearCheck
    // returns true and leaves the phase as it was.
    EXPECT_TRUE(w.view->outcome().clearCheck());  // no victory outside the input phase
    EXPECT_NE(w.view->state().phase, BattlePhase::clear);
}

// The tenth arena win at class 2: points paid, streak reset, class raised, one news line.
TEST(ArenaEnd, TheTenthWinPaysRaisesTheClassAndPostsTheNews) {
    Won w;
    PlayState& s = w.fixture.game().state;
    w.view->state().questtype = QuestType::battle;
    s.BATTLES = ArenaRecord{};
    // This battle adds the tenth win. The points fit class * (2^wins - 1), here 2 * 1023 = 2046.
    s.BATTLES->win = 9;
    s.MASTERS->class_ = 2;
    s.MASTERS->name = "Ann";
    ASSERT_TRUE(w.view->outcome().clearCheck());
    w.touchVictory();
    for (const char* r : {"UPDATE", "UPDATE", "UPDATE", "null", "null"})
        w.fixture.http().queueReply(r);
    w.ms(500);
    EXPECT_TRUE(w.sentWith({"table@battles", "win=0", "winpt=2046", "total=2046"})) << w.dump();
    EXPECT_TRUE(w.sentWith({"table@masters", "class=3"})) << w.dump();
    EXPECT_TRUE(w.sentWith(
        {"INSERT INTO `battleBulletin`", getText("battle.arena.classNews", {"Ann", "3"})}))
        << w.dump();
    EXPECT_EQ(s.MASTERS->class_, 3);
}

// An arena loss lowers the class only once its first message has closed.
TEST(ArenaEnd, ALossLowersTheClassAfterItsFirstMessage) {
    Won w;
    PlayState& s = w.fixture.game().state;
    w.view->state().questtype = QuestType::battle;
    w.view->state().enemyUnits = Json{{"11", {{"mid", 77}, {"key", 1}}}};
    s.BATTLES = ArenaRecord{};
    s.BATTLES->win = 4;
    s.MASTERS->class_ = 3;
    w.view->outcome().battleLoseFunc(nullptr);
    for (const char* r : {"UPDATE", "NoData", "UPDATE"}) w.fixture.http().queueReply(r);
    w.ms(1000);
    EXPECT_TRUE(w.sentWith({"table@battles", "win=0"})) << w.dump();
    // While the first message is open only the streak has been written. The class in memory still
    // reads 3 as well, so memory and the stored row change after the same touch.
    EXPECT_FALSE(w.sentWith({"table@masters"})) << w.dump();
    EXPECT_EQ(s.MASTERS->class_, 3);
    w.fixture.p().injectFingerDown(1, 160, 240);
    w.fixture.p().injectFingerUp(1, 160, 240);
    w.fixture.http().queueReply("UPDATE");
    w.ms(1000);
    EXPECT_TRUE(w.sentWith({"table@masters", "class=2"})) << w.dump();
    EXPECT_EQ(s.MASTERS->class_, 2);
}

// A give-up: secured points paid (or the streak's forfeited), the class lowered above 1, the
// opponent credited with the stopped win number.
TEST(ArenaEnd, GiveUpsPayOrForfeitAndCreditTheOpponent) {
    // The points fit class * (2^wins - 1): 3 secured wins at class 2 pay 2 * 7 = 14. Without
    // secured wins winpt is 0, and the forfeit text names what the streak was worth, such as 2 *
    // 15 = 30 for 4 wins at class 2.
    const struct {
        int win, affirmation, cls;
        std::int64_t winpt;
        int classAfter;
        std::string text;
    } cases[] = {
        {3, 3, 2, 14, 1, getText("battle.arena.affirmed", 14)},
        {4, 0, 2, 0, 1, getText("battle.arena.forfeit", 30)},
        {3, 0, 1, 0, 1, getText("battle.arena.forfeit", 7)},
        {3, 0, 5, 0, 4, getText("battle.arena.forfeit", 35)},
    };
    for (const auto& c : cases) {
        Won w;
        PlayState& s = w.fixture.game().state;
        w.view->state().questtype = QuestType::battle;
        w.view->state().enemyUnits = Json{{"11", {{"mid", 77}, {"key", 1}}}};
        s.BATTLES = ArenaRecord{};
        s.BATTLES->win = c.win;
        s.BATTLES->affirmation = c.affirmation;
        s.MASTERS->class_ = c.cls;
        bool done = false;
        w.view->outcome().battleLoseFunc([&done] { done = true; });
        for (const char* r : {"UPDATE", "NoData", "UPDATE", "UPDATE"})
            w.fixture.http().queueReply(r);
        for (int i = 0; i < 4; ++i) {
            w.ms(1000);
            // Each message window closes on a touch of its veil.
            w.fixture.p().injectFingerDown(1, 160, 240);
            w.fixture.p().injectFingerUp(1, 160, 240);
        }
        EXPECT_TRUE(w.sentWith(
            {"table@battles", "win=0", "affirmation=0", "winpt=" + std::to_string(c.winpt)}))
            << c.cls << w.dump();
        EXPECT_EQ(s.MASTERS->class_, c.classAfter) << c.cls;
        // The stopped win is the one after the streak, times ten: a streak of 3 sends battle=40.
        // The battleid is the player's own AID.
        EXPECT_TRUE(w.sentWith(
            {"table@alerts", "battle=" + std::to_string((c.win + 1) * 10), "battleid=41"}))
            << w.dump();
    }
}

// A score battle won at turn 1 (score 200 doubled by speed) passing the first gift tier.
struct RaidWon : Won {
    // Base 100 at turn 1 of 10 is doubled to 200, and the 50 scored earlier make it 250, above the
    // only tier at 100. Some numbers arrive as strings, so the code that reads them must accept
    // "10" as well as 3.
    RaidWon() {
        view->state().questtype = QuestType::raid;
        view->state().turn = 1;
        view->state().raidData =
            Json{{"id", 3},
                 {"turn", "10"},
                 {"starttime", "0"},
                 {"endtime", "99999"},
                 {"tablename", "raidScore1"},
                 {"boss", "[{},{},{}]"},
                 {"bossData", R"([{"score":100}])"},
                 {"scoregift", R"([{"i":1,"score":100,"gift":{"type":"gold","qty":5}}])"}};
        RaidScoreRecord raids;
        raids.win = 2;
        raids.score = 50;
        fixture.game().state.RAIDS = raids;
        scriptDraws({2, 1});
    }
    // The wait before a touch gives the message time to open, and the one after the loop lets the
    // last close start what follows it.
    void closeMessages(int n) {
        for (int i = 0; i < n; ++i) {
            ms(1000);
            fixture.p().injectFingerDown(1, 160, 240);
            fixture.p().injectFingerUp(1, 160, 240);
        }
        ms(1000);
    }
};

TEST(RaidEnd, TheScoreIsWrittenBeforeTheGiftsAndTheEventScreenIsAsked) {
    RaidWon w;
    ASSERT_TRUE(w.view->outcome().clearCheck());
    w.touchVictory();
    for (const char* r : {"UPDATE", "UPDATE", "1000", "null", "UPDATE"})
        w.fixture.http().queueReply(r);
    w.closeMessages(3);
    EXPECT_TRUE(w.sentWith({"table@players", "gold=2102", "piece=0", "piecetotal=0"})) << w.dump();
    EXPECT_TRUE(w.sentWith({"INSERT INTO `raidScore1`", "VALUES (41,3,250,1,2,1)"})) << w.dump();
    // The gift's 5 gold go on top of the 2102 already paid, in a second players write.
    EXPECT_TRUE(w.sentWith({"table@players", "gold=2107"})) << w.dump();
    const auto& asked = w.fixture.game().gm().lastAsked();
    ASSERT_TRUE(asked) << w.dump();
    EXPECT_EQ(asked->view, views::mode_quest_raid);
    EXPECT_EQ(asked->post, (Json{{"no", 3}}));
}

TEST(RaidEnd, AFailedScoreWriteGrantsNoGift) {
    RaidWon w;
    ASSERT_TRUE(w.view->outcome().clearCheck());
    w.touchVictory();
    // The fourth reply refuses the score row, so the chain stops there: the gift stays unpaid and
    // the rest waits in the journal.
    for (const char* r : {"UPDATE", "UPDATE", "1000", "MISS: refused"})
        w.fixture.http().queueReply(r);
    w.closeMessages(2);
    EXPECT_FALSE(w.sentWith({"table@players", "gold=2107"})) << w.dump();
    EXPECT_EQ(w.fixture.game().paidChains.journaled(), 1u);
}

TEST(RaidEnd, TheTimeUpWritesNothingAndReturnsToTheEvent) {
    RaidWon w;
    w.view->outcome().timeUp();
    w.closeMessages(2);
    // Running out of time sends no request, yet the event screen is asked for with the same raid
    // id as after a win.
    EXPECT_TRUE(w.fixture.http().sent().empty());
    const auto& asked = w.fixture.game().gm().lastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->view, views::mode_quest_raid);
    EXPECT_EQ(asked->post, (Json{{"no", 3}}));
}

}  // namespace
}  // namespace game::testing
