// The score battle screen on a headless game with a scripted server: entry, the boss shown, the
// enemy refresh, the start of a battle, the gift lists and the ranking's pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "../core/form_decode.h"
#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "platform/json.h"
#include "rules/chara_data.h"
#include "screens/quest/mode_quest_raid.h"
#include "screens/quest/quest_screens.h"

namespace game {
namespace {

using platform::Json;
using testing::HudWorld;

// A fixed clock, so the event's period of 100 seconds to either side can be tested to the second.
constexpr std::int64_t kNow = 1800000000;

// Numbers are given as text and the lists as JSON inside text, so the screen has to convert both
// itself. The default event costs 5 stamina and has two bosses, four score tiers and three rank
// tiers.
Json eventRow(const Json& changes = Json::object()) {
    Json row = {
        {"id", "1"},
        {"name", "試練の塔"},
        {"open", "1"},
        {"tablename", "raidScore1"},
        {"starttime", std::to_string(kNow - 100)},
        {"endtime", std::to_string(kNow + 100)},
        {"power", "5"},
        {"turn", "10"},
        {"boss", R"([{"i":2,"no":20,"hp":1000,"addhp":500,"attack":50,"addattack":5,"score":100},
                     {"i":1,"no":10,"hp":300,"addhp":10,"attack":20,"addattack":2,"score":100}])"},
        {"scoregift", R"([{"i":1,"score":100,"gift":{"type":"pt","qty":1}},
                          {"i":2,"score":200,"gift":{"type":"diamond","qty":2}},
                          {"i":3,"score":300,"gift":{"type":"unit","no":10}},
                          {"i":4,"score":400,"gift":{"type":"ticket","qty":1}}])"},
        {"rankgift", R"([{"i":1,"rankqty":1,"gift":[{"type":"gold","qty":9}]},
                         {"i":2,"rankqty":9,"gift":[{"type":"pt","qty":3}]},
                         {"i":3,"rankqty":30,"gift":[{"type":"diamond","qty":1}]}])"},
        {"adv", ""},
        {"map", "000000"},
        {"img", "1"},
        {"block", "1"}};
    // Each key given replaces the whole column, so a changed list must be written out in full.
    for (auto& [k, v] : changes.items()) row[k] = v;
    return row;
}

// The id 77 is the one SetUp gives the player. The arguments follow the order win, score, gift,
// next, nextLv, all of one type, so a swapped pair would compile unnoticed.
std::string scoreRow(std::int64_t win, std::int64_t score, std::int64_t gift, std::int64_t next,
                     std::int64_t nextLv) {
    return platform::dumpJson(Json{{"id", "77"},
                                   {"win", std::to_string(win)},
                                   {"score", std::to_string(score)},
                                   {"gift", std::to_string(gift)},
                                   {"next", std::to_string(next)},
                                   {"nextLv", std::to_string(nextLv)}});
}

class RaidScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        registerQuestScreens(w.game());
        for (const char* v : {views::mode_game, views::mode_title, views::mode_org_front})
            w.addScreen(v);
        w.localPlayer(10, 29, kNow);
        PlayState& s = w.state();
        s.AID = 77;
        s.TimeMaster = kNow;
        s.PLAYERS->diamond = 20;
        // The first party holds unit index 1 in its third slot, the unit put into UNITS below; the
        // other two parties are empty.
        s.PARTY = PartyList({PartySlots::fromText("0,0,1,0,0"), PartySlots::fromText("0,0,0,0,0"),
                             PartySlots::fromText("0,0,0,0,0")});
        UnitRecord u;
        u.index = 1;
        u.no = 13;
        s.UNITS["1"] = u;
        // The rules have been read: no window over the screen at entry.
        w.game().files.dataSaveSys(ModeQuestRaid::kRuleKey, "true");
    }
    // Enters event 1 with these answers (no score answer: the row is not asked for) and waits
    // for the drawing.
    void enter(const std::string& event, const std::string& score) {
        // Replies are used up in the order they are queued, so the event row must come before the
        // score row. A reply queued but not asked for would be given to the next request instead.
        w.fake().queueReply(event);
        if (!score.empty()) w.fake().queueReply(score);
        w.gm().setView(views::mode_quest_raid, Json{{"no", 1}});
        w.frames(60);
    }
    void enterWith(const std::string& score, const Json& changes = Json::object()) {
        enter(platform::dumpJson(eventRow(changes)), score);
    }
    // Searches below the camera only. Message windows and the story hang in groups of their own,
    // so they are looked up through front_message and front_adv.
    platform::ObjectPtr named(const std::string& n) {
        return testing::findNamed(w.gm().camera(), n);
    }
    void tapNamed(const std::string& n) {
        auto o = named(n);
        // A failed ASSERT leaves this helper but not the test that called it, so later checks in
        // the test may fail as a result of a missing button.
        ASSERT_TRUE(o) << n;
        // The tap goes to the object's own origin turned into stage coordinates, so a button may
        // move without the tests changing.
        const platform::Point p = o->localToStage({0, 0});
        w.tap(p.x, p.y);
        w.frames(40);
    }
    std::string messageText() { return testing::textsIn(*w.gm().front_message()); }
    // A touch on the message window's veil: the next page, or the window closes.
    void touchMessage() {
        w.tap(300, 470);
        w.frames(40);
    }
    // `from` is an index into the log of sent requests. Tests note the log's size before an action
    // and pass it here, so that requests from the entry are not counted.
    std::vector<std::string> sentSql(std::size_t from = 0) {
        std::vector<std::string> out;
        const auto& sent = w.fake().sent();
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].body.rfind("sql=", 0) == 0)
                out.push_back(testing::formDecode(sent[i].body.substr(4)));
        return out;
    }
    // Counts requests, not occurrences, and looks at every body and not only at the SQL ones, so
    // it also finds table saves, logs and the shop's query.
    std::size_t sentWith(const std::string& part, std::size_t from = 0) {
        std::size_t n = 0;
        const auto& sent = w.fake().sent();
        for (std::size_t i = from; i < sent.size(); ++i)
            n += testing::formDecode(sent[i].body).find(part) != std::string::npos;
        return n;
    }
    ModeQuestRaid& screen() {
        return *static_cast<ModeQuestRaid*>(w.game().view(views::mode_quest_raid));
    }
    // GoogleTest builds a new fixture for each test, but the cases looped over inside one test
    // share this world. That is why the loops go back to the home screen and reset what the case
    // before has changed.
    HudWorld w;
};

TEST_F(RaidScreen, EntryOutcomesFollowTheEventRow) {
    const struct {
        const char* name;
        std::string event, score;
        const char* then;  // the screen asked for once the message is closed
    } cases[] = {
        {"no such event", "NoData", "", views::mode_title},
        {"a closed event", platform::dumpJson(eventRow({{"open", "0"}})), "", views::mode_home},
        {"an empty boss list", platform::dumpJson(eventRow({{"boss", "[]"}})), "NoData",
         views::mode_home},
        {"a boss list that is no JSON", platform::dumpJson(eventRow({{"boss", "[{"}})), "NoData",
         views::mode_home},
    };
    for (const auto& c : cases) {
        w.enter(views::mode_home);
        // The first two cases queue no score answer, because the entry ends at the event row. The
        // two with a bad boss list are open events, so their score row is still asked for.
        enter(c.event, c.score);
        EXPECT_NE(messageText().find("今はスコアバトルは\n開催されていないようです"),
                  std::string::npos)
            << c.name << ": " << messageText();
        // The first touch turns to the second page, the next one closes the window; only then is
        // the following screen asked for.
        touchMessage();
        EXPECT_NE(messageText().find("次回開催された時に挑戦しましょう！"), std::string::npos)
            << c.name;
        touchMessage();
        w.frames(30);
        ASSERT_TRUE(w.gm().lastAsked()) << c.name;
        // An event that does not exist leads to the title, while one that is closed or has no
        // usable boss leads home.
        EXPECT_EQ(w.gm().lastAsked()->view, c.then) << c.name;
    }
}

TEST_F(RaidScreen, AnEntryWithoutANumberAsksForEventZero) {
    const std::size_t before = w.fake().sent().size();
    w.fake().queueReply("NoData");
    w.gm().setView(views::mode_quest_raid);
    w.frames(60);
    // The & after the 0 closes the number, so an id that merely begins with 0 would not match.
    EXPECT_EQ(sentWith("table@raidMasters&key@`id`=0&", before), 1u)
        << testing::formDecode(w.fake().sent().back().body);
    EXPECT_NE(messageText().find("今はスコアバトルは"), std::string::npos);
}

TEST_F(RaidScreen, APlayerWithoutARowMeetsTheFirstBossAndReadsTheRulesOnce) {
    // Undoes the flag set in SetUp, so that the rules are shown at this entry.
    w.game().files.dataSaveSys(ModeQuestRaid::kRuleKey, "");
    enterWith("NoData");
    EXPECT_NE(testing::textsIn(*named("bossName")).find(" Lv1"), std::string::npos);
    EXPECT_EQ(testing::textsIn(*named("bossHp")), "HP 300");
    EXPECT_EQ(testing::textsIn(*named("raidScore")), "0");
    EXPECT_FALSE(named("raidRefresh"));
    // The server has no row, yet the state must hold a record with zeros, which the screen then
    // reads like a stored one.
    EXPECT_EQ(w.state().RAIDS->win, 0);
    // Seven pages of rules, the first two with their guide pictures.
    EXPECT_NE(messageText().find("スコアバトルエリア"), std::string::npos) << messageText();
    // Six touches turn the pages and the seventh closes the window. The flag checked below keeps
    // the rules from opening at the second entry.
    for (int i = 0; i < 7; ++i) touchMessage();
    EXPECT_EQ(messageText(), "");
    EXPECT_EQ(w.game().files.dataLoadSys(ModeQuestRaid::kRuleKey).value_or(""), "true");
    w.enter(views::mode_home);
    enterWith("NoData");
    EXPECT_EQ(messageText(), "");
}

TEST_F(RaidScreen, TheRefreshButtonComesFromTheSecondWin) {
    for (std::int64_t win : {0, 1, 2, 5}) {
        w.enter(views::mode_home);
        // The stored pair 2 and 8 is the same for each number of wins: 1000 + 500 x 7 = 4500 hp,
        // and 170.00000000000003 rounded up to 171 for the score. Wins therefore decide over the
        // button but not over the boss.
        enterWith(scoreRow(win, 50, 0, 2, 8));
        EXPECT_EQ(static_cast<bool>(named("raidRefresh")), win > 1) << win;
        EXPECT_EQ(testing::textsIn(*named("bossScore")), "獲得スコア 171") << win;
        EXPECT_EQ(testing::textsIn(*named("bossHp")), "HP 4500") << win;
    }
}

// The diamonds are saved before the pair is written; a failure at either step stops there.
TEST_F(RaidScreen, ARefreshPaysFirstThenWritesTheNewPair) {
    const struct {
        const char* name;
        std::int64_t diamonds;
        std::vector<std::string> replies;
        // `saved` says that the diamonds went through, so the pair is sent at all; `written` says
        // that the pair was accepted as well. In the third case the INSERT goes out once although
        // it is refused.
        bool saved, written, reentered;
    } cases[] = {
        // The last answer is the log's.
        {"paid and written", 20, {"UPDATE", "null", "null"}, true, true, true},
        {"the diamond save refused", 20, {"MISS"}, false, false, false},
        {"the pair refused", 20, {"UPDATE", "MISS"}, true, false, false},
        // Last: the shop's panel stays over the stage.
        {"short of diamonds: the shop", 9, {}, false, false, false},
    };
    for (const auto& c : cases) {
        w.enter(views::mode_home);
        w.state().ALERTS_LOAD = 0;
        // The second and third cases stop partway through a paid chain. Emptying this key keeps
        // whatever one case stored there from reaching the next.
        w.game().files.dataSaveSys("paidchains", "");
        w.state().PLAYERS->diamond = c.diamonds;
        enterWith(scoreRow(2, 50, 0, 2, 3));
        tapNamed("raidRefresh");
        EXPECT_NE(messageText().find("敵更新 ダイヤ10個\n現在遭遇している敵を更新しますか？"),
                  std::string::npos)
            << c.name;
        // Taken once the question is on the screen, so the checks below see only what the answer
        // to it sends.
        const std::size_t before = w.fake().sent().size();
        for (const auto& r : c.replies) w.fake().queueReply(r);
        if (c.diamonds < 10) w.fake().queueReply("NoData");  // the shop's offers
        // Presses the accepting button of the question window, by its place on the stage.
        w.tap(220, 320);
        w.frames(60);
        const RaidScoreRecord& r = *w.state().RAIDS;
        // With 9 diamonds against a price of 10 nothing is drawn or paid: the pair and the
        // diamonds stay, and the one request that goes out is the shop's.
        if (c.diamonds < 10) {
            EXPECT_EQ(r.next, 2) << c.name;
            EXPECT_EQ(r.nextLv, 3) << c.name;
            EXPECT_EQ(w.state().PLAYERS->diamond, 9);
            EXPECT_EQ(sentWith("diamond=", before), 0u) << c.name;
            EXPECT_EQ(sentWith("iap", before), 1u) << c.name;
            continue;
        }
        // The local record holds the new pair even where the server refused a write. The draw is
        // random, so the expected INSERT below is built from this record.
        EXPECT_FALSE(r.next == 2 && r.nextLv == 3) << c.name;
        EXPECT_EQ(sentWith("table@players", before), 1u) << c.name;
        const auto sql = sentSql(before);
        std::size_t writes = 0;
        for (const auto& s : sql)
            if (s.find("INSERT INTO `raidScore1` (`id`,`next`,`nextLv`) VALUES (77," +
                       std::to_string(r.next) + "," + std::to_string(r.nextLv) + ")") !=
                std::string::npos)
                ++writes;
        EXPECT_EQ(writes, c.saved ? 1u : 0u) << c.name;
        EXPECT_EQ(sentWith("table@logs", before), c.written ? 1u : 0u) << c.name;
        // Both refusals leave one alert open, and a finished refresh leaves none.
        EXPECT_EQ(w.p().alerts().open().size(), c.written ? 0u : 1u) << c.name;
        if (c.written) {
            EXPECT_EQ(w.state().PLAYERS->diamond, 10);
            EXPECT_NE(messageText().find("遭遇中の敵を更新しました"), std::string::npos);
            // The screen comes again and loads both rows again.
            w.fake().queueReply(platform::dumpJson(eventRow()));
            // Both rows are queued before the window is closed, because closing it enters the
            // screen again and the entry asks for them at once.
            w.fake().queueReply(scoreRow(2, 50, 0, r.next, r.nextLv));
            touchMessage();
            w.frames(30);
            ASSERT_TRUE(w.gm().lastAsked());
            EXPECT_EQ(w.gm().lastAsked()->view, views::mode_quest_raid);
            EXPECT_EQ(w.gm().lastAsked()->post, (Json{{"no", 1}}));
        } else {
            // Closes the alert, which would otherwise still be open when the next case counts
            // them.
            w.p().alerts().answer(1);
            w.frames(10);
        }
    }
}

TEST_F(RaidScreen, AStartChecksThePeriodAndTheStaminaThenPaysAndAsksForTheBattle) {
    const struct {
        const char* name;
        // The server's time for the case. Both ends of the period belong to it: kNow - 100 and
        // kNow + 100 start a battle, one second further out on either side does not.
        std::int64_t clock, power;
        bool battle;
        const char* message;
    } cases[] = {
        {"at the start", kNow - 100, 29, true, ""},
        {"at the end", kNow + 100, 20, true, ""},
        {"before the start", kNow - 101, 29, false, "挑戦可能期間外なので\n挑戦出来ないのですよ"},
        {"after the end", kNow + 101, 29, false, "挑戦可能期間外なので"},
        {"short of stamina", kNow, 4, false, "体力回復 ダイヤ50個"},
        // A full gauge below the cost: the refill says it is full, and nothing starts.
        {"a cost above the full gauge", kNow, 29, false, "体力は満タンですよ!"},
    };
    for (const auto& c : cases) {
        w.enter(views::mode_home);
        w.state().PLAYERS->power = c.power;
        // Fifty seconds before kNow, a value that differs from the clock of each case that starts
        // a battle, so the check on it below can tell a kept refill clock from a restarted one.
        w.state().PLAYERS->timebase = kNow - 50;
        w.game().files.dataSaveSys("paidchains", "");
        // The case is recognised by its name, so renaming it in the table would drop its cost of
        // 30 and let the battle start at the usual 5.
        const bool dear = std::string(c.name) == "a cost above the full gauge";
        enterWith(scoreRow(1, 50, 0, 1, 2), dear ? Json{{"power", "30"}} : Json::object());
        const std::size_t before = w.fake().sent().size();
        // The running clock agrees with the server's (one far ahead is refused).
        w.state().TimeMaster = c.clock;
        // The clock is asked for first and the stamina saved second. The second answer is queued
        // only where a payment is due, so it cannot be left over for the next case.
        w.fake().queueReply(std::to_string(c.clock));
        if (c.battle) w.fake().queueReply("UPDATE");
        tapNamed("raidBattle");
        w.frames(60);
        // The stamina save carries the refill clock, so its field shows whether a payment was
        // sent. A refused start must send none.
        EXPECT_EQ(sentWith("timebase=", before), c.battle ? 1u : 0u) << c.name;
        const auto& asked = w.gm().lastAsked();
        ASSERT_TRUE(asked) << c.name;
        // In the refused cases the last screen asked for is still the raid screen from the entry,
        // so the view is compared and not merely its presence.
        EXPECT_EQ(asked->view == views::mode_game, c.battle) << c.name;
        if (c.battle) {
            // The event costs 5: a gauge of 29 goes to 24, one of 20 to 15.
            EXPECT_EQ(w.state().PLAYERS->power, c.power - 5) << c.name;
            // A full gauge starts its refill clock now; another keeps it.
            EXPECT_EQ(w.state().PLAYERS->timebase, c.power == 29 ? c.clock : kNow - 50) << c.name;
            const Json& post = asked->post;
            EXPECT_EQ(post["questtype"], "raid");
            EXPECT_EQ(post["areaName"], "スコアバトル");
            EXPECT_FALSE(post.contains("helper"));
            EXPECT_EQ(post["raidData"]["tablename"], "raidScore1");
            // The battle gets the boss already scaled. The stored pair 1 and 2 gives level 2, 300
            // + 10 = 310 hp and a score of 111.
            EXPECT_EQ(post["boss"]["lv"], 2);
            EXPECT_EQ(post["boss"]["hp"], 310);
            EXPECT_EQ(post["boss"]["score"], 111);
            EXPECT_EQ(post["stageName"], post["boss"]["name"].get<std::string>() + " Lv2");
            EXPECT_EQ(w.state().MESSAGE_LOAD, 0);
        } else {
            EXPECT_NE(messageText().find(c.message), std::string::npos)
                << c.name << ": " << messageText();
            touchMessage();
        }
    }
}

TEST_F(RaidScreen, TheOpeningStoryPlaysAfterThePaymentUntilTheFirstWin) {
    const std::string adv = R"([{"text":"あ","auto":true}])";
    for (std::int64_t win : {0, 1}) {
        w.enter(views::mode_home);
        w.game().files.dataSaveSys("paidchains", "");
        // A battle takes 5 from the gauge, so it is set again for each of the two entries.
        w.state().PLAYERS->power = 20;
        enterWith(scoreRow(win, 0, 0, 1, 1), {{"adv", adv}});
        w.fake().queueReply(std::to_string(kNow));
        w.fake().queueReply("UPDATE");
        tapNamed("raidBattle");
        w.frames(10);
        // The story is looked for after the payment's replies are used and before the battle is
        // asked for. With one win it is skipped although the event still has one.
        const bool story = testing::findNamed(w.gm().front_adv(), "advScene") != nullptr;
        EXPECT_EQ(story, win == 0) << win;
        // Long enough for the story's single line, marked auto, to run out without a touch; both
        // entries then end at the battle.
        w.frames(600);
        ASSERT_TRUE(w.gm().lastAsked());
        EXPECT_EQ(w.gm().lastAsked()->view, views::mode_game) << win;
    }
}

TEST_F(RaidScreen, TheScoreGiftListShowsAllOrTheTiersNotReached) {
    // A total of 200 with one gift received: tier 1 is marked, and tier 2 is reached but not yet
    // received.
    enterWith(scoreRow(3, 200, 1, 1, 1));
    tapNamed("raidGifts");
    for (int p = 1; p <= 4; ++p) EXPECT_TRUE(named("scoreGift_" + std::to_string(p))) << p;
    EXPECT_TRUE(testing::findNamed(named("scoreGift_1"), "scoreGiftReceived"));
    // Reached by the score but not received: no mark.
    EXPECT_FALSE(testing::findNamed(named("scoreGift_2"), "scoreGiftReceived"));
    EXPECT_TRUE(testing::findNamed(named("scoreGift_3"), "giftUnit"));
    // An unknown type: the white stand-in.
    EXPECT_EQ(testing::imagesWithPath(named("scoreGift_4"), "image/ui/white.png").size(), 1u);
    // The filter hides tiers up to and including the total, so 100 and 200 go and 300 and 400
    // stay.
    tapNamed("scoreGiftToggle");
    EXPECT_FALSE(named("scoreGift_2"));
    EXPECT_TRUE(named("scoreGift_3"));
    tapNamed("overlayBack");
    EXPECT_FALSE(named("overlayVeil"));
    // Nothing left to reach.
    w.enter(views::mode_home);
    // The total equals the highest tier, and an equal tier counts as reached, so the filtered list
    // is empty and its message appears.
    enterWith(scoreRow(3, 400, 4, 1, 1));
    tapNamed("raidGifts");
    tapNamed("scoreGiftToggle");
    EXPECT_EQ(testing::textsIn(*named("overlayEmpty")), "表示できるデータがありません");
}

// A row's gift whose type is no text is one of an unknown type, never a crash.
TEST_F(RaidScreen, AGiftWhoseTypeIsNoTextShowsTheStandIn) {
    enterWith(scoreRow(3, 200, 1, 1, 1),
              {{"scoregift", R"([{"i":1,"score":100,"gift":{"type":7,"qty":1}}])"}});
    tapNamed("raidGifts");
    EXPECT_EQ(testing::imagesWithPath(named("scoreGift_1"), "image/ui/white.png").size(), 1u);
}

TEST_F(RaidScreen, TheRankGiftListHeadsEachTierWithItsRanks) {
    enterWith(scoreRow(0, 0, 0, 1, 1));
    tapNamed("raidRankGifts");
    const std::string list = testing::textsIn(*named("overlayList"));
    // The headings come from the widths 1, 9 and 30 added up. Each gift type has its own wording,
    // with the quantity before or after the name.
    for (const char* h : {"1位", "2位～10位", "11位～40位", "9Gold", "友情Pt 3", "ダイヤ 1個"})
        EXPECT_NE(list.find(h), std::string::npos) << h << " in " << list;
    EXPECT_EQ(testing::imagesWithPath(named("overlayList"), "image/ui/icon_present_a.png").size(),
              1u);
    tapNamed("overlayBack");
    w.enter(views::mode_home);
    // An empty column is no error: the list opens with a message of its own, which differs from
    // the one for a score list filtered to nothing.
    enterWith(scoreRow(0, 0, 0, 1, 1), {{"rankgift", ""}});
    tapNamed("raidRankGifts");
    EXPECT_EQ(testing::textsIn(*named("overlayEmpty")), "ランキング景品はありません");
}

// Ids count up from `from`, but scores start at 1000 and ranks at 1 whatever `from` is. A caller
// that builds a later page has to set the ranks itself.
Json rankRows(int n, int from = 1) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i)
        rows.push_back({{"id", std::to_string(from + i)},
                        {"score", std::to_string(1000 - i)},
                        {"rank", std::to_string(i + 1)}});
    return rows;
}

TEST_F(RaidScreen, RankingPagesPageByTwentyAndCacheTheProfiles) {
    enterWith(scoreRow(1, 0, 0, 1, 1));
    const std::size_t before = w.fake().sent().size();
    Json profiles = Json::array();
    for (int i = 1; i <= 20; ++i)
        profiles.push_back({{"id", std::to_string(i)},
                            {"name", "p" + std::to_string(i)},
                            {"leaderno", "10"},
                            {"leaderlv", "3"},
                            {"lv", "4"},
                            {"class", "2"}});
    // The page needs two answers, first the ranking rows and then the profiles of the ids found in
    // them.
    w.fake().queueReply(platform::dumpJson(rankRows(20)));
    w.fake().queueReply(platform::dumpJson(profiles));
    tapNamed("raidRanking");
    auto sql = sentSql(before);
    ASSERT_EQ(sql.size(), 2u);
    EXPECT_NE(sql[0].find("LIMIT 0,20"), std::string::npos) << sql[0];
    EXPECT_NE(sql[1].find("FROM `masters` WHERE `id` IN (1,2,"), std::string::npos) << sql[1];
    EXPECT_EQ(testing::textsIn(*w.gm().camera()).find("1位～20位") != std::string::npos, true);
    EXPECT_FALSE(named("rankingEarlier"));
    // A page of 20 rows is full, so a later one may exist and the button is offered. The first
    // page has no earlier one.
    ASSERT_TRUE(named("rankingLater"));
    // The two buttons stand in for each other: while the top is shown, only the way to the
    // player's own surroundings is visible.
    EXPECT_TRUE(named("rankingAround")->isVisible);
    EXPECT_FALSE(named("rankingTop20")->isVisible);
    EXPECT_EQ(testing::imagesWithPath(named("rank_1"), "image/score/icon_rank_1.png").size(), 1u);
    EXPECT_EQ(testing::imagesWithPath(named("rank_4"), "image/score/icon_rank_0.png").size(), 1u);

    // The later page: 19 rows of players already known and one new one; no later button.
    Json later = rankRows(19, 3);
    for (auto& r : later) r["rank"] = "21";
    w.fake().queueReply(platform::dumpJson(later));
    w.fake().queueReply("null");  // players 3 to 20 are cached; 21 has no profile
    const std::size_t page2 = w.fake().sent().size();
    tapNamed("rankingLater");
    sql = sentSql(page2);
    ASSERT_EQ(sql.size(), 2u);
    EXPECT_NE(sql[0].find("LIMIT 20,20"), std::string::npos) << sql[0];
    // The profile query names only the ids that are not cached, here a single one, and its LIMIT
    // follows their number.
    EXPECT_NE(sql[1].find("IN (21) LIMIT 1"), std::string::npos) << sql[1];
    EXPECT_TRUE(named("rankingEarlier"));
    EXPECT_FALSE(named("rankingLater"));

    // Back to the first page: every profile cached, no profile query.
    w.fake().queueReply(platform::dumpJson(rankRows(20)));
    const std::size_t page3 = w.fake().sent().size();
    tapNamed("rankingEarlier");
    sql = sentSql(page3);
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_NE(sql[0].find("LIMIT 0,20"), std::string::npos);

    // A total of 0: the page around the player asks nothing.
    const std::size_t page4 = w.fake().sent().size();
    // The entry's score row had a total of 0, so no query goes out and none is answered. The
    // overlay must show its empty message and take the loading sign away without waiting for a
    // reply.
    tapNamed("rankingAround");
    EXPECT_TRUE(sentSql(page4).empty());
    EXPECT_EQ(testing::textsIn(*named("overlayEmpty")), "表示できるデータがありません");
    EXPECT_TRUE(named("rankingTop20")->isVisible);
    EXPECT_FALSE(named("rankingAround")->isVisible);
    EXPECT_FALSE(w.gm().nowLoadingGroup().shown());
}

// Two boxes overlap only if they share more than one point of length on both axes. One ending at x
// 100 and another starting at 99 share exactly 1 and still count as apart, which leaves room for
// touching edges.
bool overlap(const platform::DisplayObject& a, const platform::DisplayObject& b) {
    const platform::Bounds p = a.stageBounds(), q = b.stageBounds();
    return std::min(p.xMax, q.xMax) > std::max(p.xMin, q.xMin) + 1 &&
           std::min(p.yMax, q.yMax) > std::max(p.yMin, q.yMin) + 1;
}

// The boss and the unit gifts show one star per rarity step; the boss token is 51 points tall;
// an overlay hides the screen under its veil and shows it again when closed; the ranking's
// page buttons stand apart from its back button and a row's score apart from its class badge.
TEST_F(RaidScreen, TheBossPanelAndTheOverlaysAreDrawnInPlace) {
    enterWith(scoreRow(1, 0, 0, 1, 1));
    // The first boss and the unit given by tier 3 are both number 10, so one lookup gives the star
    // count for both. The count over the whole camera works because it is taken before an overlay
    // adds stars.
    const int rare = lookupCharaData(10).rare;
    EXPECT_EQ(testing::imagesWithPath(w.gm().camera(), "image/home/rare.png").size(),
              static_cast<std::size_t>(rare));
    EXPECT_NEAR(named("bossPiece")->contentHeight(), 51, 0.1);

    tapNamed("raidGifts");
    // The button still exists under the overlay, so the check asks whether it is shown on the
    // stage and not whether it is found.
    EXPECT_FALSE(named("raidBattle")->shownOnStage()) << "the screen shows through the veil";
    EXPECT_EQ(testing::imagesWithPath(named("scoreGift_3"), "image/home/rare.png").size(),
              static_cast<std::size_t>(rare));
    tapNamed("overlayBack");
    EXPECT_TRUE(named("raidBattle")->shownOnStage());

    const Json profile = Json::array({{{"id", "1"},
                                       {"name", "p1"},
                                       {"leaderno", "10"},
                                       {"leaderlv", "3"},
                                       {"lv", "4"},
                                       {"class", "2"}}});
    w.fake().queueReply(platform::dumpJson(rankRows(1)));
    w.fake().queueReply(platform::dumpJson(profile));
    tapNamed("raidRanking");
    EXPECT_FALSE(named("raidBattle")->shownOnStage());
    EXPECT_FALSE(overlap(*named("overlayBack"), *named("rankingAround")));
    const auto row = named("rank_1");
    ASSERT_TRUE(row);
    auto badges = testing::imagesWithPath(row, "image/ui/mark_class.png");
    ASSERT_EQ(badges.size(), 1u);
    // The class number is drawn as a separate picture, so the badge consists of two parts: the
    // mark and the digit 2 from the profile's class. Both must stay clear of the score and its
    // icon.
    for (const auto& digit : testing::imagesWithPath(row, "image/font/class_2.png"))
        badges.push_back(digit);
    ASSERT_EQ(badges.size(), 2u);
    for (const char* part : {"rankScore", "rankScoreIcon"}) {
        const auto drawn = testing::findNamed(row, part);
        ASSERT_TRUE(drawn) << part;
        for (const auto& badge : badges)
            EXPECT_FALSE(overlap(*drawn, *badge)) << part << " over " << badge->path();
    }
}

TEST_F(RaidScreen, TheOwnRowPulsesAndAFailedPageKeepsTheRows) {
    // Set before the entry. The pulsing row is found by this id, which is the third one in the
    // rows built below.
    w.state().AID = 3;
    enterWith(scoreRow(1, 998, 0, 1, 1));
    w.fake().queueReply(platform::dumpJson(rankRows(5)));
    // The profile query is refused, yet the ranking rows must still be drawn, since the checks
    // below look inside them.
    w.fake().queueReply("MISS");
    tapNamed("raidRanking");
    EXPECT_TRUE(testing::findNamed(named("rank_3"), "rankingOwn"));
    EXPECT_FALSE(testing::findNamed(named("rank_2"), "rankingOwn"));
    // The page around the player: answered by a failure, the rows stay and the overlay waits.
    const std::size_t before = w.fake().sent().size();
    // Several failures are queued, so that a repeated request fails like the first one instead of
    // finding no scripted answer.
    for (int i = 0; i < 5; ++i) w.fake().queueFailure();
    tapNamed("rankingAround");
    w.frames(20);
    const auto sql = sentSql(before);
    ASSERT_FALSE(sql.empty());
    // The player's total is 998, the score of row 3, as 1000 - 2. The page around the player joins
    // two selections, and one of them takes the scores from 998 upwards.
    EXPECT_NE(sql[0].find("`score`>=998"), std::string::npos) << sql[0];
    EXPECT_NE(sql[0].find("UNION"), std::string::npos) << sql[0];
    EXPECT_TRUE(named("rank_3"));
    // The loading sign stays up with the old rows beneath it, and no alert has opened at this
    // point.
    EXPECT_TRUE(w.gm().nowLoadingGroup().shown());
    EXPECT_TRUE(w.p().alerts().open().empty());
}

}  // namespace
}  // namespace game
