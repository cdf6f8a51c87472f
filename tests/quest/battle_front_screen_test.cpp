// The arena screen on a headless game with a scripted server: its panels by the arena record,
// the paid changes, the prize corner, the ticker and the opponent search up to the battle.
#include <gtest/gtest.h>

#include "../core/form_decode.h"
#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "rules/rule_formulas.h"
#include "screens/quest/arena_rules.h"
#include "screens/quest/mode_battle_front.h"
#include "screens/quest/quest_screens.h"

namespace game {
namespace {

// The message of a failed opponent search.
constexpr const char* kNotFound = "対戦相手が見つかりませんでした\n時間を置いて試してください";

using platform::Json;
using testing::HudWorld;

// A test sets the player's records, calls enter(), queues the server's replies in the order the
// screen will ask for them, taps drawings by name and then reads the requests sent. The records
// must be set before enter(), which builds the panels from them.
class BattleFront : public ::testing::Test {
  protected:
    // The present time of the whole fixture. Intervals are set relative to it, and a test moves
    // time by changing TimeMaster.
    static constexpr std::int64_t kNow = 1800000000;
    void SetUp() override { fresh(); }
    // A new game with the player's rows in memory.
    void fresh() {
        // Replaces the whole world, so references to the old screen or records are dead after this
        // and must be fetched again.
        wp = std::make_unique<HudWorld>();
        registerQuestScreens(w().game());
        w().addScreen(views::mode_game);
        w().addScreen(views::mode_title);
        w().localPlayer(10, 29, kNow);
        PlayState& s = w().state();
        s.AID = 5;
        s.TimeMaster = kNow;
        // Class 3 is behind the amounts in the tests: four wins make 15 * 3 = 45 points and an
        // insurance price of 12.
        s.MASTERS->class_ = 3;
        s.PLAYERS->diamond = 100;
        s.PLAYERS->gold = 1000;
        s.PARTY = PartyList({PartySlots::fromText("0,0,1,0,0"), PartySlots::fromText("0,0,0,0,0"),
                             PartySlots::fromText("0,0,0,0,0")});
        UnitRecord u;
        u.index = 1;
        u.no = 13;
        // The key must be the unit's index as text. Party one refers to this unit by the 1 in its
        // third slot.
        s.UNITS["1"] = u;
        s.PLAYERS->unitindex = 2;
        ArenaRecord b;
        // The interval ended 100 seconds ago, so the arena is open unless a test says otherwise.
        b.interval = kNow - arena::kIntervalSeconds - 100;
        s.BATTLES = b;
        // Marks the first visit as done. Otherwise the opening scene and the rules would come up
        // in each test.
        w().game().files.dataSaveSys(ModeBattleFront::kRuleFile, "true");
    }
    // Enters the screen and answers the ticker's load with `ticker`.
    ModeBattleFront& enter(const std::string& ticker = "null") {
        w().enter(views::mode_battle_front);
        // The ticker's load takes this reply, so those a test queues later go to its own requests.
        w().fake().queueReply(ticker);
        w().frames(10);
        // The reference is good until the next fresh().
        return *static_cast<ModeBattleFront*>(w().game().view(views::mode_battle_front));
    }
    platform::ObjectPtr named(const std::string& n) {
        return testing::findNamed(w().gm().camera(), n);
    }
    std::string textOf(const std::string& n) {
        auto o = named(n);
        // A missing drawing gives "(none)", to tell it from one that is there but holds no text.
        return o ? testing::textsIn(*o) : "(none)";
    }
    void tapNamed(const std::string& n) {
        auto o = named(n);
        // A failed ASSERT in a helper leaves just the helper; the test itself goes on without the
        // tap.
        ASSERT_TRUE(o) << n;
        const platform::Point p = o->localToStage({0, 0});
        w().tap(p.x, p.y);
        // Half a second at 60 frames a second, for the screen to react.
        w().frames(30);
    }
    void yes() {
        // A fixed point on the stage, where the question window has its yes button. It must follow
        // any change to that window's layout.
        w().tap(220, 320);
        w().frames(30);
    }
    std::string message() { return testing::textsIn(*w().gm().front_message()); }
    // Bodies sent since `from`, the table requests decoded.
    std::vector<std::string> sent(std::size_t from = 0) {
        std::vector<std::string> out;
        const auto& all = w().fake().sent();
        // Bodies starting with "sql=" hold a statement and just lose that prefix; the others are
        // form data and are decoded. rfind with position 0 checks the start of the text alone.
        for (std::size_t i = from; i < all.size(); ++i)
            out.push_back(all[i].body.rfind("sql=", 0) == 0 ? all[i].body.substr(4)
                                                            : testing::formDecode(all[i].body));
        return out;
    }
    std::vector<std::string> saves(std::size_t from = 0) {
        std::vector<std::string> out;
        // Keeps the writes and drops the loads, so a test can count what was saved.
        for (const auto& b : sent(from))
            if (b.find("findCase@save") != std::string::npos) out.push_back(b);
        return out;
    }
    HudWorld& w() { return *wp; }
    // The screen's drawings now, to tell a fresh entry from the same visit.
    void markVisit() { visit_ = named("battleFront"); }
    // True once the marked drawing is freed or taken off the stage. It is also true if nothing was
    // marked, so markVisit() has to come after enter() and before the action under test.
    bool reentered() {
        auto old = visit_.lock();
        return !old || !old->exists();
    }
    std::unique_ptr<HudWorld> wp;
    std::weak_ptr<platform::DisplayObject> visit_;
};

TEST_F(BattleFront, PanelsFollowTheStreakAndTheInterval) {
    struct Case {
        const char* name;
        std::int64_t win, affirmation, endedAgo;
        bool skip, retreat, insured;
        const char* tmp;
    };
    // An interval begun 100 seconds ago is still running, one begun 20000 seconds ago is over, as
    // it lasts 10800.
    const Case cases[] = {
        {"interval", 0, 0, 100, true, false, false, "(none)"},
        {"first battle", 0, 0, 20000, false, false, false, "0"},
        {"four wins, class 3", 4, 0, 20000, false, true, false, "45"},
        {"four wins insured", 4, 4, 20000, false, true, true, "45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        w().state().BATTLES->win = c.win;
        w().state().BATTLES->affirmation = c.affirmation;
        w().state().BATTLES->interval = kNow - c.endedAgo;
        enter();
        EXPECT_EQ(named("skipButton") != nullptr, c.skip);
        EXPECT_EQ(named("retreatButton") != nullptr, c.retreat);
        EXPECT_EQ(named("insuredLabel") != nullptr, c.insured);
        EXPECT_EQ(textOf("tmpWinpt"), c.tmp);
        EXPECT_EQ(named("intervalText") != nullptr, c.skip);
        if (!c.skip) {
            // The number of the coming battle, so one more than the wins so far.
            EXPECT_EQ(textOf("battleNo"), "第 " + std::to_string(c.win + 1) + " 戦目");
            // "+" and the points the next win adds, in image digits.
            const auto next = named("nextWinpt");
            ASSERT_TRUE(next);
            const std::string plus = "+" + std::to_string(getWinpt(c.win, 3));
            // One child for each character: "+3" with no wins gives two, "+48" after four wins
            // gives three.
            EXPECT_EQ(std::static_pointer_cast<platform::Group>(next)->numChildren(),
                      static_cast<int>(plus.size()));
            const auto insure = std::static_pointer_cast<platform::Image>(named("insuranceButton"));
            // The shade shows the button's state: 50 when already insured, 100 when there is no
            // win to insure yet, 255 when it can be bought.
            EXPECT_EQ(insure->fill.r, c.insured ? 50 : c.win == 0 ? 100 : 255);
        }
        EXPECT_FALSE(w().gm().nowLoadingGroup().shown());
    }
}

TEST_F(BattleFront, TheIntervalEndsOnItsLastSecondAndTheBattleButtonThenReenters) {
    // Exactly 10800 seconds ago, the last second in which the interval holds.
    w().state().BATTLES->interval = kNow - arena::kIntervalSeconds;
    auto& v = enter();
    EXPECT_NE(textOf("intervalText").find("あと00:00"), std::string::npos)
        << textOf("intervalText");
    // Nothing is left to count down, so the flag is already off although the interval still blocks
    // the battle.
    EXPECT_FALSE(v.now->intervalFnc);
    markVisit();
    tapNamed("battleButton");
    EXPECT_FALSE(reentered());
    // One second more and the interval is over. The same button, which did nothing before, now
    // enters the screen anew.
    w().state().TimeMaster += 1;
    tapNamed("battleButton");
    EXPECT_TRUE(reentered());
    w().frames(30);
    // The battle number is drawn when no interval runs, so it proves that the other panel came up.
    EXPECT_TRUE(named("battleNo"));
}

TEST_F(BattleFront, TheCountdownTicksWhileTheIntervalRuns) {
    w().state().BATTLES->interval = kNow - 1;
    auto& v = enter();
    EXPECT_NE(textOf("intervalText").find("02:59:59"), std::string::npos);
    w().state().TimeMaster += 3600;
    // A little over one second, time for the countdown to be drawn again. The hour comes from
    // moving TimeMaster, not from the frames.
    w().frames(62);
    EXPECT_NE(textOf("intervalText").find("01:59:59"), std::string::npos);
    EXPECT_TRUE(v.now->intervalFnc);
}

TEST_F(BattleFront, SkipAndInsurancePayDiamondsThenSaveTheRecordThenLog) {
    struct Case {
        const char* name;
        std::int64_t win, diamonds;
        const char* button;
        bool paid;
        const char* column;
        const char* log;
    };
    // Each price is tried one diamond short and exactly met: 50 for the skip, and 4 wins * class 3
    // = 12 for the insurance. A paid case therefore ends on 0 diamonds.
    const Case cases[] = {
        {"skip short by one", 0, 49, "skipButton", false, "", ""},
        {"skip", 0, 50, "skipButton", true, "interval=0", "case=7"},
        {"insurance short by one", 4, 11, "insuranceButton", false, "", ""},
        {"insurance", 4, 12, "insuranceButton", true, "affirmation=4", "case=8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        w().state().BATTLES->win = c.win;
        w().state().BATTLES->affirmation = 0;
        // The skip button is there while the interval runs and the insurance button once it is
        // over, so the case's wins decide which time is set.
        w().state().BATTLES->interval = c.win == 0 ? kNow - 100 : kNow - 20000;
        w().state().PLAYERS->diamond = c.diamonds;
        enter();
        markVisit();
        // Taken after enter(), so the ticker's load is not counted among the requests.
        const std::size_t from = w().fake().sent().size();
        tapNamed(c.button);
        // One reply for each write, in the order diamonds, arena record, log. The short cases send
        // no write and get none.
        if (c.paid) {
            w().fake().queueReply("UPDATE");
            w().fake().queueReply("UPDATE");
            w().fake().queueReply("INSERT");
        }
        yes();
        w().frames(30);
        const auto bodies = sent(from);
        if (!c.paid) {
            // A purchase that is refused must leave the balance alone, in memory as well.
            EXPECT_EQ(w().state().PLAYERS->diamond, c.diamonds);
            // The purchase menu loads the offers; nothing is saved.
            for (const auto& b : bodies) EXPECT_EQ(b.find("findCase@save"), std::string::npos) << b;
            continue;
        }
        EXPECT_EQ(w().state().PLAYERS->diamond, 0);
        ASSERT_GE(bodies.size(), 3u);
        EXPECT_NE(bodies[0].find("table@players"), std::string::npos) << bodies[0];
        EXPECT_NE(bodies[0].find("diamond=0"), std::string::npos) << bodies[0];
        EXPECT_NE(bodies[1].find("table@battles"), std::string::npos) << bodies[1];
        EXPECT_NE(bodies[1].find(c.column), std::string::npos) << bodies[1];
        EXPECT_NE(bodies[2].find("table@logs"), std::string::npos) << bodies[2];
        EXPECT_NE(bodies[2].find(c.log), std::string::npos) << bodies[2];
        // The minus sign is still escaped as %2D in the decoded body. The amount logged is the
        // price, here equal to the whole balance.
        EXPECT_NE(bodies[2].find("qty=%2D" + std::to_string(c.diamonds)), std::string::npos)
            << bodies[2];
        // The screen is entered again so that its panels are built from the changed record.
        EXPECT_TRUE(reentered());
    }
}

TEST_F(BattleFront, RetreatBanksTheProvisionalPointsAndStartsTheInterval) {
    ArenaRecord& b = *w().state().BATTLES;
    b.win = 4;
    // The streak is insured, which is why the question must carry the extra warning checked below.
    b.affirmation = 4;
    b.winpt = 10;
    b.total = 100;
    b.battleid = "12,40";
    enter();
    tapNamed("retreatButton");
    EXPECT_NE(message().find("[!]現在確約中ですがよろしいですか？"), std::string::npos);
    const std::size_t from = w().fake().sent().size();
    markVisit();
    w().fake().queueReply("UPDATE");
    yes();
    const ArenaRecord& after = *w().state().BATTLES;
    // Four wins in class 3 are worth 45 points, added to both the balance and the total: 10 + 45 =
    // 55 and 100 + 45 = 145.
    EXPECT_EQ(after.winpt, 55);
    EXPECT_EQ(after.total, 145);
    EXPECT_EQ(after.win, 0);
    EXPECT_EQ(after.affirmation, 0);
    EXPECT_EQ(after.battleid, "");
    EXPECT_EQ(after.interval, kNow);
    const auto bodies = saves(from);
    // One write carries the points, the end of the streak and the new interval together, so they
    // cannot be saved apart from each other and the same streak cannot be paid out twice.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("win=0;winpt=55;total=145;battleid=;affirmation=0;interval=" +
                             std::to_string(kNow)),
              std::string::npos)
        << bodies[0];
    EXPECT_TRUE(reentered());
}

// Builds the row that opens or closes the arena and the prize corner. Its numbers are text, as in
// other replies, and `trade` is a JSON list stored as text inside the row. The nested pairs with a
// text first become a JSON object, not an array.
Json masterRow(int battleopen, int tradeopen, const std::string& trade) {
    return {{"id", "1"},
            {"battleopen", std::to_string(battleopen)},
            {"tradeopen", std::to_string(tradeopen)},
            {"trade", trade}};
}

TEST_F(BattleFront, APrizeAtExactlyThePointsIsTradedAndDearerOnesStayGrey) {
    w().state().BATTLES->winpt = 300;
    enter();
    // Listed out of order on purpose, since the buttons must follow the place. With 300 points the
    // first prize is met exactly and the second is one point too dear.
    const std::string trade =
        R"([{"i":2,"type":"gold","qty":500,"pt":301},{"i":1,"type":"gold","qty":200,"pt":300},)"
        R"({"i":3,"type":"units","no":13,"pt":100}])";
    w().fake().queueReply(masterRow(1, 1, trade).dump());
    tapNamed("tradeCorner");
    // Looks the button up at each call, so the checks after the trade see what is drawn then.
    auto button = [&](int i) {
        return std::static_pointer_cast<platform::Image>(named("trade_" + std::to_string(i)));
    };
    ASSERT_TRUE(button(1) && button(2) && button(3));
    EXPECT_LT(button(1)->y, button(2)->y);
    EXPECT_LT(button(2)->y, button(3)->y);
    markVisit();
    EXPECT_EQ(button(1)->fill.r, 255);
    EXPECT_EQ(button(2)->fill.r, 100);
    const std::size_t from = w().fake().sent().size();
    tapNamed("trade_1");
    EXPECT_NE(message().find("200Goldを獲得します\n勝利Pt300 → 0"), std::string::npos) << message();
    w().fake().queueReply("UPDATE");
    w().fake().queueReply("UPDATE");
    yes();
    // A trade makes two writes and, unlike a purchase with diamonds, no log.
    const auto bodies = sent(from);
    ASSERT_EQ(bodies.size(), 2u);
    // The points go first: a failure after them leaves nothing to spend twice.
    EXPECT_NE(bodies[0].find("table@battles"), std::string::npos);
    EXPECT_NE(bodies[0].find("winpt=0"), std::string::npos);
    EXPECT_NE(bodies[1].find("gold=1200"), std::string::npos);
    EXPECT_EQ(w().state().BATTLES->winpt, 0);
    EXPECT_EQ(w().state().PLAYERS->gold, 1200);
    // No points are left, so even the unit for 100 turns grey.
    for (int i : {1, 2, 3}) EXPECT_EQ(button(i)->fill.r, 100) << i;
    EXPECT_EQ(testing::textsIn(*named("nowWinpt")), "0");
    // The corner is brought up to date in place: points and buttons change, but the screen is not
    // entered again.
    EXPECT_FALSE(reentered());
}

TEST_F(BattleFront, PrizeCornerClosedOrEmpty) {
    enter();
    w().fake().queueReply(masterRow(1, 0, "[]").dump());
    tapNamed("tradeCorner");
    EXPECT_NE(message().find("現在景品交換所は"), std::string::npos);
    EXPECT_FALSE(named("prizeVeil"));
    // Closes the message, so that the next tap reaches the corner's button again.
    w().tap(160, 320);
    w().frames(30);
    // Open but without a prize list: the corner still comes up, with nothing in it.
    w().fake().queueReply(masterRow(1, 1, "").dump());
    tapNamed("tradeCorner");
    EXPECT_TRUE(named("prizeVeil"));
    EXPECT_EQ(std::static_pointer_cast<platform::Group>(named("prizeList"))->numChildren(), 0);
}

TEST_F(BattleFront, TheTickerShowsTheNewestLineFirstAndMovesOn) {
    // The older row comes first in the reply, so the order shown must come from the times.
    const Json rows = Json::parse(R"([{"id":"1","data":"old","modified":"1700000000"},
        {"id":"2","data":"new","modified":"1700000100"}])");
    enter(rows.dump());
    auto ticker = named("ticker");
    ASSERT_TRUE(ticker);
    ASSERT_EQ(std::static_pointer_cast<platform::Group>(ticker)->numChildren(), 1);
    EXPECT_NE(testing::textsIn(*ticker).find(" new\u3000\u3000"), std::string::npos);
    // The next line 7000 ms later; the first is gone after 12000 ms.
    w().frames(7 * 60 + 2);
    EXPECT_EQ(std::static_pointer_cast<platform::Group>(ticker)->numChildren(), 2);
    EXPECT_NE(testing::textsIn(*ticker).find(" old"), std::string::npos);
    // About 12 seconds have passed since entry. The first line is gone, the second is still there,
    // and a third would not be due before 14.
    w().frames(5 * 60 + 2);
    EXPECT_EQ(std::static_pointer_cast<platform::Group>(ticker)->numChildren(), 1);
}

TEST_F(BattleFront, AClosedArenaNeverSearches) {
    ArenaRecord& b = *w().state().BATTLES;
    b.win = 0;
    auto& v = enter();
    // The second round shows that a refusal leaves the button usable.
    for (int round = 0; round < 2; ++round) {
        const std::size_t from = w().fake().sent().size();
        w().fake().queueReply(masterRow(0, 1, "").dump());
        tapNamed("battleButton");
        w().frames(10);
        EXPECT_NE(message().find("現在闘技場は"), std::string::npos);
        EXPECT_FALSE(v.now->matching);
        // The master row is asked for, but no request may name the table the opponents are
        // searched in.
        for (const auto& body : sent(from)) EXPECT_EQ(body.find("masters"), std::string::npos);
        w().tap(160, 320);
        w().frames(30);
    }
}

TEST_F(BattleFront, AFoundOpponentIsWrittenIntoTheStreakAndTheBattleAsked) {
    ArenaRecord& b = *w().state().BATTLES;
    b.win = 2;
    b.battleid = "12,40";
    auto& v = enter();
    const std::size_t from = w().fake().sent().size();
    // The replies follow the search step by step: the master row, the highest candidate id, the
    // opponent from the pivot on, the party and its units.
    w().fake().queueReply(masterRow(1, 1, "").dump());
    w().fake().queueReply(R"([{"id":"90"}])");
    w().fake().queueReply(R"([{"id":"77","name":"Foe","partyno":"2","lv":"30"}])");
    // partyno is 2, so `data2` counts and the empty `data1` must be ignored.
    w().fake().queueReply(R"([{"id":"77","data1":"0,0,0,0,0","data2":"0,3,4,0,0"}])");
    // The units come in another order than the slots. Their keys must follow the slots: index 3 is
    // second and index 4 third.
    w().fake().queueReply(R"([{"id":"1","mid":"77","index":"4","no":"13","lv":"9"},
        {"id":"2","mid":"77","index":"3","no":"13","lv":"2"}])");
    tapNamed("battleButton");
    w().frames(20);
    EXPECT_TRUE(v.now->matching);
    EXPECT_NE(message().find("Foe との\nバトルを開始します!"), std::string::npos) << message();
    const auto bodies = sent(from);
    // Nothing but the five searches so far: the opponent is not yet saved while the message is
    // open.
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_NE(
        bodies[1].find("(`id`<5 OR (`id`>5 AND `id`<12) OR (`id`>12 AND `id`<40) OR `id`>40)"),
        std::string::npos)
        << bodies[1];
    // Class 3 allows levels up to 9 + 3 = 12.
    EXPECT_NE(bodies[1].find("`class`=3 AND `lv`>=5 AND `lv`<=12"), std::string::npos);
    EXPECT_NE(bodies[4].find("`mid`=77 AND `index` IN (3,4)"), std::string::npos) << bodies[4];
    // Answers the save of the longer opponent list, which is sent after the message is closed.
    w().fake().queueReply("UPDATE");
    w().tap(160, 320);
    w().frames(200);
    EXPECT_EQ(w().state().BATTLES->battleid, "12,40,77");
    const auto& asked = w().gm().lastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->view, views::mode_game);
    EXPECT_EQ(asked->post["questtype"], "battle");
    EXPECT_EQ(asked->post["area"], 1);
    EXPECT_EQ(asked->post["stage"], 0);
    EXPECT_EQ(asked->post["enemyUnits"]["3"]["key"], 2);
    EXPECT_EQ(asked->post["enemyUnits"]["4"]["key"], 3);
    EXPECT_EQ(asked->post["enemyUnits"]["4"]["lv"], "9");
}

TEST_F(BattleFront, EveryFailedSearchStepEndsInTheMessageAndFreesTheButton) {
    struct Case {
        const char* name;
        std::vector<std::string> replies;
    };
    const std::string open = masterRow(1, 1, "").dump();
    const std::string foe = R"([{"id":"77","name":"Foe","partyno":"1","lv":"30"}])";
    // Each case lets the search get as far as its replies go and fail on the last one. The empty
    // party needs no reply for units, as there is no statement to send for it.
    const Case cases[] = {
        {"no candidate", {open, "null"}},
        {"candidates gone", {open, R"([{"id":"90"}])", "MISS"}},
        {"no party", {open, R"([{"id":"90"}])", foe, "null"}},
        {"empty party", {open, R"([{"id":"90"}])", foe, R"([{"id":"77","data1":"0,0,0,0,0"}])"}},
        {"units gone",
         {open, R"([{"id":"90"}])", foe, R"([{"id":"77","data1":"0,0,3,0,0"}])", "null"}},
        // 13 at level 1 costs less than a level 30 party may; 0 at level 30 would be too little.
        {"cost 0",
         {open, R"([{"id":"90"}])", foe, R"([{"id":"77","data1":"0,0,3,0,0"}])",
          R"([{"id":"1","mid":"77","index":"3","no":"0","lv":"1"}])"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        auto& v = enter();
        for (const auto& r : c.replies) w().fake().queueReply(r);
        tapNamed("battleButton");
        w().frames(20);
        // The failure is not shown at once. Until then the search counts as running and the
        // loading display stays up.
        EXPECT_TRUE(v.now->matching);
        EXPECT_TRUE(w().gm().nowLoadingGroup().shown());
        w().frames(180);
        EXPECT_NE(message().find(kNotFound), std::string::npos) << message();
        w().tap(160, 320);
        w().frames(30);
        // Closing the message, not the failure itself, makes the button usable again.
        EXPECT_FALSE(v.now->matching);
        EXPECT_TRUE(named("battleButton"));
        // A failed search must not use up an opponent.
        EXPECT_EQ(w().state().BATTLES->battleid, "");
    }
}

TEST_F(BattleFront, TheFailureMessageWaitsForAnOpenWindowAndStillFreesTheButton) {
    auto& v = enter();
    // Set by hand to stand for a running search, so that the failure can be raised while the rules
    // are open.
    v.now->matching = true;
    v.rule();
    w().frames(20);
    v.errorFunc();
    // Longer than the wait in the failed searches above, so a message that did not wait for the
    // window would have been due by now.
    w().frames(200);
    // The rules' six pages, then the failure message.
    for (int page = 0; page < 6; ++page) {
        w().tap(20, 240);
        w().frames(30);
    }
    w().frames(30);
    EXPECT_NE(message().find(kNotFound), std::string::npos) << message();
    // The search is still marked as running while its message is on the screen.
    EXPECT_TRUE(v.now->matching);
    w().tap(160, 320);
    w().frames(30);
    EXPECT_FALSE(v.now->matching);
}

TEST_F(BattleFront, TheFirstVisitPlaysTheSceneOnceThenTheRules) {
    // Undoes the mark set by fresh(), so that this entry counts as the first.
    w().game().files.dataSaveSys(ModeBattleFront::kRuleFile, "");
    enter();
    // Already stored while the scene is still on the screen, so leaving in the middle of it does
    // not bring it back.
    EXPECT_EQ(w().game().files.dataLoadSys(ModeBattleFront::kRuleFile), "true");
    EXPECT_TRUE(testing::findNamed(w().gm().front_adv(), "advScene"));
    // Later visits (the file holds "true") show neither.
    fresh();
    enter();
    // Time enough for a scene or a rules window that came up late to be noticed.
    w().frames(200);
    EXPECT_FALSE(testing::findNamed(w().gm().front_adv(), "advScene"));
    EXPECT_EQ(message(), "");
}

}  // namespace
}  // namespace game
