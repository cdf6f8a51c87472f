// The arena's rules apart from its screen: points, the interval, the texts, the prize list, the
// news lines, the opponents' units and the order of its paid chains.
#include <gtest/gtest.h>

#include "core/time_utils.h"
#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/rule_formulas.h"
#include "screens/quest/arena_rules.h"

namespace game {
namespace {

using platform::Json;

TEST(ArenaRules, PointsAndInsurancePriceFollowTheClass) {
    // Entry w is 2^w - 1, the sum of wins that each count double the one before: 1 + 2 + 4 + 8 =
    // 15 for four wins in class 1.
    const std::int64_t series[] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023};
    for (std::int64_t w = 0; w <= 10; ++w) EXPECT_EQ(getTmpWinpt(w, 1), series[w]) << w;
    // The class multiplies the sum: 15 * 3 = 45.
    EXPECT_EQ(getTmpWinpt(4, 3), 45);
    // What the next win adds: 16 * 3 = 48, which takes the 45 points to 93, or 31 * 3.
    EXPECT_EQ(getWinpt(4, 3), 48);
    EXPECT_EQ(arena::insurancePrice(4, 3), 12);
    EXPECT_EQ(getTmpWinpt(0, 3), 0);
    EXPECT_EQ(getWinpt(0, 3), 3);
}

// The interval lasts 10800 seconds and is counted from the time stored in the record. The bound is
// inclusive: at 10800 seconds it still holds although the countdown already shows 00:00, and one
// second later it is over.
TEST(ArenaRules, TheIntervalHoldsUpToItsLastSecond) {
    constexpr std::int64_t kNow = 1800000000;
    struct Case {
        std::int64_t ago;
        bool holds;
        const char* countdown;
    };
    // One second in, 10799 seconds are left, which is 02:59:59. At 7201 there are 3599 left and
    // the hour part is dropped. Past the end the text stays at 00:00 instead of going negative.
    const Case cases[] = {
        {1, true, "02:59:59"},   {7201, true, "59:59"},  {10800, true, "00:00"},
        {10801, false, "00:00"}, {kNow, false, "00:00"},  // interval 0: skipped
    };
    for (const auto& c : cases) {
        ArenaRecord b;
        // The last case stores 0 here, the value a paid skip writes.
        b.interval = kNow - c.ago;
        EXPECT_EQ(arena::intervalCheck(b, kNow), c.holds) << c.ago;
        EXPECT_EQ(makeCountDown(static_cast<double>(arena::intervalRest(b, kNow))), c.countdown)
            << c.ago;
    }
}

TEST(ArenaRules, QuestionsCarryTheirAmounts) {
    EXPECT_EQ(arena::skipQuestion(),
              "今すぐインターバルを終了して、\n闘技場に挑戦できます\n必要ダイヤ 50 個");
    EXPECT_EQ(
        arena::insuranceQuestion(4, 3),
        "万が一、次のバトルに負けた場合でも\n現在の暫定勝利Pt45を獲得できます\n必要ダイヤ 12 個");
    const std::string retreat =
        "バトルを終了して、\n現在の暫定勝利Pt45を獲得しますか？\n"
        "[!]帰還した場合もインターバルは発生します";
    // The third argument says whether the streak is insured. If so, the same question gets one
    // more line of warning.
    EXPECT_EQ(arena::retreatQuestion(4, 3, false), retreat);
    EXPECT_EQ(arena::retreatQuestion(4, 3, true),
              retreat + "\n[!]現在確約中ですがよろしいですか？");
    // The price equals the points held, so the balance after the trade reads 0. The gold text is
    // built from the quantity, and the empty name does not show in it.
    TradeOffer gold{1, TradeType::gold, std::nullopt, 5000, 300, std::nullopt};
    EXPECT_EQ(arena::tradeQuestion(gold, "", 300),
              "5000Goldを獲得します\n勝利Pt300 → 0\nよろしいですか？");
    // For a unit the text uses the name passed by the caller: 1500 - 1000 leaves 500.
    TradeOffer unit{2, TradeType::units, 13, std::nullopt, 1000, std::nullopt};
    EXPECT_EQ(arena::tradeQuestion(unit, "X", 1500),
              "Xを獲得します\n勝利Pt1500 → 500\nよろしいですか？");
}

TEST(ArenaRules, PrizeListIsReadByPlaceAndLeavesOutWhatItCannotShow) {
    const int known = 13;
    // readTradeOffers drops units whose character is unknown. Without this check, a change in the
    // character data would look like a parsing error below.
    ASSERT_FALSE(lookupCharaData(known).name.empty());
    struct Case {
        const char* name;
        std::string trade;
        std::vector<int> places;
    };
    const std::string unit = R"({"i":1,"type":"units","no":13,"pt":"1000"})";
    // Numbers are accepted as JSON numbers and as text, as in "pt":"1000" and "qty":"20". The bad
    // entries share a list with a good unit at place 1, which must survive: one bad entry does not
    // cost the others. Text that is not a JSON list gives no offers.
    const Case cases[] = {
        {"empty text", "", {}},
        {"no JSON", "[{", {}},
        {"no list", R"({"i":1})", {}},
        {"sorted by place",
         "[" + std::string(R"({"i":3,"type":"gold","qty":10,"pt":5},)") + unit +
             R"(,{"i":2,"type":"gold","qty":"20","pt":7}])",
         {1, 2, 3}},
        {"unknown type, gold 0, unknown character, no price",
         "[" + unit +
             R"(,{"i":2,"type":"item","pt":1},{"i":6,"type":7,"pt":1},{"i":3,"type":"gold","qty":0,"pt":1},)"
             R"({"i":4,"type":"units","no":999999,"pt":1},{"i":5,"type":"gold","qty":1}])",
         {1}},
        // Past an int they would wrap: a price into a gain, 2^32 + 13 into character 13.
        {"place, price, gold or character past an int",
         "[" + unit +
             R"(,{"i":2,"type":"gold","qty":1,"pt":3000000000},)"
             R"({"i":3,"type":"gold","qty":4294967297,"pt":1},)"
             R"({"i":4,"type":"units","no":4294967309,"pt":1},)"
             R"({"i":4294967297,"type":"gold","qty":1,"pt":1}])",
         {1}},
    };
    for (const auto& c : cases) {
        std::vector<int> places;
        // Collected in the order returned, so the comparison checks the sorting as well as the
        // choice.
        for (const auto& o : arena::readTradeOffers(c.trade)) places.push_back(o.i);
        EXPECT_EQ(places, c.places) << c.name;
    }
    const auto offers = arena::readTradeOffers("[" + unit + "]");
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].no, known);
    EXPECT_EQ(offers[0].pt, 1000);
}

TEST(ArenaRules, TickerLinesAreNewestFirstInTheLocalZone) {
    // The rows come unsorted, and the text among them is no row and must be passed over.
    const Json rows = Json::parse(R"([{"id":"1","data":"A","modified":"1800000000"},
        {"id":"2","data":"B","modified":"1800003600"}, "junk",
        {"id":"3","data":"C","modified":"1799990000"}])");
    const auto lines = arena::tickerLines(rows, platform::Calendar("Asia/Tokyo"));
    ASSERT_EQ(lines.size(), 3u);
    // 1800000000 is 08:00:00 UTC, so 17:00:00 in Tokyo for A. B is 3600 seconds later, and C is
    // 10000 seconds earlier, at 14:13:20.
    EXPECT_EQ(lines[0], "2027/01/15 18:00:00 B\u3000\u3000");
    EXPECT_EQ(lines[1], "2027/01/15 17:00:00 A\u3000\u3000");
    // The date, the time and the space after them are 20 bytes of plain ASCII, so substr cuts
    // before the text of the line.
    EXPECT_EQ(lines[2].substr(0, 20), "2027/01/15 14:13:20 ");
    EXPECT_EQ(arena::tickerLines(Json::parse("null"), platform::Calendar()).size(), 0u);
}

TEST(ArenaRules, OpponentsOfTheStreakAreReadAndAppended) {
    struct Case {
        const char* list;
        std::vector<std::int64_t> ids;
        const char* after77;
    };
    const Case cases[] = {
        {"", {}, "77"},
        {"12", {12}, "12,77"},
        {"12,40", {12, 40}, "12,40,77"},
        // An entry that is no whole number never reaches the query.
        {"12,4x,,40); DROP", {12}, "12,4x,,40); DROP,77"},
    };
    // Reading filters the list, appending does not: the stored text is kept as it is and ",77"
    // added, with no comma when the list was empty.
    for (const auto& c : cases) {
        EXPECT_EQ(arena::battleIds(c.list), c.ids) << c.list;
        EXPECT_EQ(arena::appendBattleId(c.list, 77), c.after77) << c.list;
    }
}

TEST(ArenaRules, OpponentStatementsBoundLevelsBelowClassFive) {
    // Class 2 allows levels 5 to 9 + 2 = 11. The player's own id 7 joins the excluded 12 and 40,
    // and the three ids are written as the four ranges between and around them.
    arena::OpponentQuery q{2, 7, {12, 40}};
    EXPECT_EQ(arena::candidateTopStatement(q),
              "SELECT `id` FROM `masters` WHERE `class`=2 AND `lv`>=5 AND `lv`<=11 AND "
              "(`id`<7 OR (`id`>7 AND `id`<12) OR (`id`>12 AND `id`<40) OR `id`>40) "
              "ORDER BY `id` DESC LIMIT 1");
    // From class 5 on there is no upper level. The second statement searches upwards from the
    // pivot, here 30.
    q = {7, 7, {}};
    EXPECT_EQ(arena::opponentStatement(q, 30),
              "SELECT `id`,`name`,`partyno`,`lv` FROM `masters` WHERE `class`=7 AND `lv`>=5 AND "
              "(`id`<7 OR `id`>7) AND `id`>=30 ORDER BY `id` ASC LIMIT 10");
    // The fraction of the top id is rounded up: 0.501 * 90 = 45.09 becomes 46, and 0.9999 * 90 =
    // 89.991 becomes 90. The pivot does not pass the top id, so the search from it can still find
    // that candidate.
    EXPECT_EQ(arena::pivotOf(0, 90), 0);
    EXPECT_EQ(arena::pivotOf(0.5, 90), 45);
    EXPECT_EQ(arena::pivotOf(0.501, 90), 46);
    EXPECT_EQ(arena::pivotOf(0.9999, 90), 90);
}

TEST(ArenaRules, EnemyUnitsCarryTheirSlotAndThePartyItsCost) {
    // With every slot empty there is no statement at all, as IN () without a value is not valid
    // SQL. Callers must check the result before using it.
    EXPECT_FALSE(arena::unitsStatement(5, PartySlots::fromText("0,0,0,0,0")));
    EXPECT_EQ(arena::unitsStatement(5, PartySlots::fromText("0,4,9,0,2")),
              "SELECT * FROM `units` WHERE `mid`=5 AND `index` IN (4,9,2) LIMIT 5");
    const PartySlots slots = PartySlots::fromText("0,4,9,0,2");
    const Json rows = Json::parse(R"([{"id":"1","mid":"5","index":"9","no":"13","lv":"3"},
        {"id":"2","mid":"5","index":"2","no":"13","lv":"1"}])");
    // The key is the slot's place counted from 1: index 9 stands third and index 2 fifth. Index 4
    // has no row in the reply, so it is left out of both the units and the cost.
    const auto party = arena::enemyPartyOf(rows, slots);
    EXPECT_EQ(party.units["9"]["key"], 3);
    EXPECT_EQ(party.units["2"]["key"], 5);
    EXPECT_EQ(party.units["9"]["lv"], "3");
    EXPECT_FALSE(party.units.contains("4"));
    EXPECT_EQ(party.cost, 2 * charaCost(13));
    // Level 30 allows 45.
    ASSERT_EQ(getCost(30), 45);
    // The limit itself is accepted. Cost 0 is refused although it is below the limit, which stops
    // a party without a usable unit.
    EXPECT_TRUE(arena::enemyCostAccepted(45, 30));
    EXPECT_FALSE(arena::enemyCostAccepted(46, 30));
    EXPECT_FALSE(arena::enemyCostAccepted(0, 30));
}

TEST(ArenaRules, PaidChainsTakeWhatThePlayerGivesFirst) {
    PlayerRecord pBefore, pAfter;
    pBefore.diamond = 60;
    pAfter.diamond = 10;
    ArenaRecord aBefore, aAfter;
    aBefore.interval = 100;
    aAfter.interval = 0;
    const auto skip = arena::diamondChain("skip", 9, pBefore, pAfter, aBefore, aAfter, {"interval"},
                                          DiamondLogRecord{});
    // The diamonds go before the arena record. The log is held apart in bestEffort, so it is not
    // one of the steps that have to be finished.
    ASSERT_EQ(skip.steps.size(), 2u);
    EXPECT_EQ(skip.steps[0].table, "players");
    EXPECT_EQ(skip.steps[1].table, "battles");
    ASSERT_EQ(skip.bestEffort.size(), 1u);
    EXPECT_EQ(skip.bestEffort[0].table, "logs");

    aBefore.winpt = 500;
    aAfter.winpt = 0;
    UnitRecord u;
    u.index = 7;
    u.no = 13;
    // Both types get the same offer and the same unit. Gold still makes two steps, so the unit is
    // not written for it; the unit trade has a third step between the points and the player's row.
    // The records keep their values from the skip above, which does no harm as just the tables are
    // checked.
    for (const TradeType type : {TradeType::gold, TradeType::units}) {
        SCOPED_TRACE(to_string(type));
        TradeOffer offer{1, type, 13, 100, 500, std::nullopt};
        const auto chain = arena::tradeChain(9, aBefore, aAfter, pBefore, pAfter, offer, {u});
        ASSERT_FALSE(chain.steps.empty());
        EXPECT_EQ(chain.steps[0].table, "battles");
        EXPECT_EQ(chain.steps.back().table, "players");
        EXPECT_EQ(chain.steps.size(), type == TradeType::gold ? 2u : 3u);
    }
}

}  // namespace
}  // namespace game
