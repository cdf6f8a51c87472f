// The sample master data the developer export writes into the server's
// trade, summon and score-battle tables.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/battle_trade_data.h"
#include "rules/chara_data.h"
#include "rules/gacha_data.h"
#include "rules/piece_trade_data.h"
#include "rules/raid_data.h"

namespace game {
namespace {

using platform::Json;

// Each i must equal its position plus one, so a gap, a repeat or a swapped pair fails at that
// position. An empty list passes, which is why the lengths are checked beside it. The offer tests
// below rely on this numbering when they read number i at index i - 1.
template <class T>
void expectNumberedInOrder(const std::vector<T>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k].i, static_cast<int>(k + 1));
}

// An empty name in the looked-up record is the sign that the number has no record.
bool hasRecord(int no) {
    return !lookupCharaData(no).name.empty();
}

// Pins the lengths first, then the numbering, since the numbering check alone would accept a list
// that was cut short at its end.
TEST(SampleMasterData, ListsHaveTheirLengthsAndRunFromOne) {
    const auto battle = getBattleTradeData();
    const auto piece = getPieceTradeData();
    const RaidData raid = getRaidData();
    EXPECT_EQ(battle.size(), 27u);
    EXPECT_EQ(piece.size(), 19u);
    EXPECT_EQ(getGachaData(1).lineup.size(), 52u);
    EXPECT_EQ(getGachaData(2).lineup.size(), 23u);
    EXPECT_EQ(getGachaData(3).lineup.size(), 22u);
    EXPECT_EQ(raid.boss.size(), 9u);
    EXPECT_EQ(raid.scoregift.size(), 25u);
    EXPECT_EQ(raid.rankgift.size(), 5u);
    expectNumberedInOrder(battle);
    expectNumberedInOrder(piece);
    for (int n = 1; n <= 3; ++n) expectNumberedInOrder(getGachaData(n).lineup);
    expectNumberedInOrder(raid.boss);
    expectNumberedInOrder(raid.scoregift);
    expectNumberedInOrder(raid.rankgift);
}

// The score battle's field: six cells a row, one boss whose 2 x 2 body lies on the grid above the
// row the party lines up on (7), within its reach from the front line (row 5), and floor art.
TEST(SampleMasterData, TheScoreBattleHasAFieldWithItsBoss) {
    const RaidData raid = getRaidData();
    ASSERT_GE(raid.map.size(), 9u);
    int bosses = 0;
    for (std::size_t r = 0; r < raid.map.size(); ++r) {
        // Stops the test here on a row of another width, because the loop below reads six cells by
        // index.
        ASSERT_EQ(raid.map[r].size(), 6u) << r;
        for (std::size_t c = 0; c < 6; ++c) {
            if (raid.map[r][c] != 'B') continue;
            ++bosses;
            // Row and column count from 1. B marks the lower left cell of the body, which also
            // covers the column to its right and the row above. So the column may be 5 at most and
            // the row 2 at least. A B at r = 3, c = 2 is row 4, column 3, and covers rows 3 and 4,
            // columns 3 and 4.
            const std::size_t row = r + 1, col = c + 1;
            EXPECT_LE(col, 5u);
            EXPECT_GE(row, 2u);
            EXPECT_LE(row, 4u) << "the party reaches the boss's lower row from row 5";
        }
    }
    // More than one B would pass the position checks above one by one, so the count is what holds
    // the field to a single boss.
    EXPECT_EQ(bosses, 1);
    EXPECT_FALSE(raid.img.empty());
    EXPECT_GT(raid.block, 0);
}

// Expected rows are compared as parsed values, so the spacing and line breaks in a literal do not
// matter.
Json parsed(const char* text) {
    return Json::parse(text);
}

// Compares whole rows, so a field too many fails as well as a wrong value: gold offers carry qty
// and no character number, while units offers carry no and leave qty out.
TEST(SampleMasterData, TradeOffersAsListed) {
    const auto battle = getBattleTradeData();
    const std::vector<std::pair<int, const char*>> battleRows{
        {1, R"({"i":1,"type":"gold","qty":1000,"pt":1000})"},
        {3, R"({"i":3,"type":"units","no":57,"pt":200000})"},
        {11, R"({"i":11,"type":"units","no":194,"pt":1200})"},
        {18, R"({"i":18,"type":"units","no":213,"pt":49000})"},
        {27, R"({"i":27,"type":"units","no":10,"pt":500000})"}};
    // Offer numbers start at 1, so offer 27 is read at index 26.
    for (const auto& [i, row] : battleRows) EXPECT_EQ(toJson(battle[i - 1]), parsed(row)) << i;

    const auto piece = getPieceTradeData();
    const std::vector<std::pair<int, const char*>> pieceRows{
        {2, R"({"i":2,"type":"gold","qty":10000,"pt":50,"total":10})"},
        {3, R"({"i":3,"type":"units","no":249,"pt":1000,"total":1000})"},
        {4, R"({"i":4,"type":"units","no":261,"pt":100,"total":100})"},
        {9, R"({"i":9,"type":"units","no":242,"pt":5,"total":1})"},
        {19, R"({"i":19,"type":"units","no":244,"pt":200,"total":500})"}};
    for (const auto& [i, row] : pieceRows) EXPECT_EQ(toJson(piece[i - 1]), parsed(row)) << i;

    // The arena's rows carry no shard total; the shard rows carry it on every offer.
    for (const TradeOffer& o : battle) EXPECT_FALSE(o.total) << o.i;
    // Tests that a total is present, not that it is above zero: shard offer 1 has a total of 0 and
    // must still pass.
    for (const TradeOffer& o : piece) EXPECT_TRUE(o.total) << o.i;
}

// Checks lookup by number and by text, the numbers on either side of the valid ones, and then
// single lineup entries.
TEST(SampleMasterData, SummonLineups) {
    struct Case {
        GachaData data;
        std::optional<std::string> name;
        int no;
    };
    // 0 and 4 lie just outside the three summons. They still give back the number asked for, but
    // no name and no lineup.
    const std::vector<Case> cases{{getGachaData(1), "normal", 1},
                                  {getGachaData(std::string_view("2")), "dia", 2},
                                  {getGachaData(3), "event", 3},
                                  {getGachaData(0), std::nullopt, 0},
                                  {getGachaData(4), std::nullopt, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        EXPECT_EQ(c.data.no, c.no);
        EXPECT_EQ(c.data.name, c.name);
        // A name and a filled lineup go together: either both are there or neither is.
        EXPECT_EQ(c.data.lineup.empty(), !c.name);
        for (const auto& e : c.data.lineup) EXPECT_EQ(e.ev, 0);
    }
    struct Entry {
        int n, i, no, par;
    };
    // Each sample reads as summon, position in its lineup, character number and par. {2, 15, 145,
    // 10} is entry 15 of summon 2.
    const std::vector<Entry> entries{
        {1, 1, 13, 50},  {1, 5, 21, 30}, {1, 11, 74, 50},  {1, 24, 116, 30}, {1, 41, 212, 100},
        {1, 52, 228, 1}, {2, 4, 66, 5},  {2, 15, 145, 10}, {2, 23, 211, 10}, {3, 22, 244, 50}};
    for (const Entry& e : entries) {
        // at() throws when a lineup is shorter than the sample's position, so a missing entry
        // fails the test instead of reading past the end.
        const GachaLineupEntry got = getGachaData(e.n).lineup.at(e.i - 1);
        EXPECT_EQ(toJson(got), (Json{{"i", e.i}, {"no", e.no}, {"par", e.par}, {"ev", 0}}))
            << e.n << "/" << e.i;
    }
    int total = 0;
    for (const auto& e : getGachaData(1).lineup) total += e.par;
    // Adds up to 1450 + 330 + 600 + 6 = 2386. The four counts 29, 11, 6 and 6 make 52, the length
    // of the lineup, so a changed par shows up here even in an entry that is not sampled above.
    EXPECT_EQ(total, 29 * 50 + 11 * 30 + 6 * 100 + 6 * 1);
    // Text that is no number gives no name, like a number out of range.
    EXPECT_EQ(getGachaData(std::string_view("x")).name, std::nullopt);
}

TEST(SampleMasterData, ScoreBattle) {
    const RaidData r = getRaidData();
    EXPECT_FALSE(r.name.empty());
    EXPECT_EQ(r.starttime, 1418694312);
    // The battle is open for 86400 seconds, one day.
    EXPECT_EQ(r.endtime - r.starttime, 24 * 3600);
    EXPECT_EQ(r.power, 10);
    EXPECT_EQ(r.turn, 10);
    EXPECT_EQ(r.scorebase, 100);

    // These four values are the same for every boss; what differs between them is sampled below.
    for (const RaidBossEntry& b : r.boss) {
        EXPECT_EQ(b.lv, 1);
        EXPECT_EQ(b.skill1, 28);
        EXPECT_EQ(b.skill2, 54);
        EXPECT_EQ(b.addattack, 50);
    }
    // The entry numbered 4 sits at index 3 and is compared with all its fields.
    EXPECT_EQ(toJson(r.boss[3]), parsed(R"({"i":4,"no":92,"special":8,"lv":1,"speed":34,
        "hp":1000,"range":1012,"attack":50,"skill1":28,"skill2":54,"skill3":36,"skill4":30,
        "addhp":500,"addattack":50,"score":100})"));
    EXPECT_EQ(r.boss[4].no, 93);
    EXPECT_EQ(r.boss[4].score, 200);
    EXPECT_EQ(r.boss[6].score, 50);
    EXPECT_EQ(r.boss[6].range, 2);
    EXPECT_EQ(r.boss[8].skill3, 68);
    EXPECT_EQ(r.boss[8].score, 75);

    EXPECT_EQ(r.scoregift[0].score, 100);
    // A score gift is a single object, while a rank gift further down is an array of them. Code
    // that walks the gifts has to treat the two differently.
    EXPECT_EQ(r.scoregift[0].gift, (Json{{"type", "pt"}, {"qty", 50}}));
    EXPECT_EQ(r.scoregift[2].gift, (Json{{"type", "unit"}, {"no", 230}}));
    EXPECT_EQ(r.scoregift[17].score, 36000);
    EXPECT_EQ(r.scoregift[17].gift, (Json{{"type", "diamond"}, {"qty", 30}}));
    EXPECT_EQ(r.scoregift[24].score, 200000);
    // Thresholds must rise strictly; two gifts at the same score fail. The loop starts at 1
    // because each gift is compared with the one before it.
    for (std::size_t k = 1; k < r.scoregift.size(); ++k) {
        EXPECT_GT(r.scoregift[k].score, r.scoregift[k - 1].score);
    }

    EXPECT_EQ(r.rankgift[0].rankqty, 1);
    EXPECT_EQ(r.rankgift[0].gift,
              Json::parse(R"([{"type":"unit","no":217},{"type":"gold","qty":20000}])"));
    EXPECT_EQ(r.rankgift[4].rankqty, 100);
    EXPECT_EQ(r.rankgift[4].gift, Json::parse(R"([{"type":"gold","qty":2000}])"));
}

// What the export writes is what the screens read back from the rows.
TEST(SampleMasterData, ExportTexts) {
    const Json trade = Json::parse(battleTradeDataJson());
    ASSERT_EQ(trade.size(), 27u);
    EXPECT_EQ(trade[0], Json::parse(R"({"i":1,"type":"gold","qty":1000,"pt":1000})"));
    EXPECT_EQ(trade[3], Json::parse(R"({"i":4,"type":"units","no":13,"pt":1000})"));

    const Json piece = Json::parse(pieceTradeDataJson());
    ASSERT_EQ(piece.size(), 19u);
    EXPECT_EQ(piece[0], Json::parse(R"({"i":1,"type":"gold","qty":200,"pt":1,"total":0})"));
    EXPECT_EQ(piece[2], Json::parse(R"({"i":3,"type":"units","no":249,"pt":1000,"total":1000})"));

    // The lineup text is optional, so its presence is asserted before it is dereferenced. Summons
    // 0 and 4 give none.
    ASSERT_TRUE(gachaLineupJson(2));
    const Json dia = Json::parse(*gachaLineupJson(2));
    ASSERT_EQ(dia.size(), 23u);
    EXPECT_EQ(dia[0], Json::parse(R"({"i":1,"no":47,"par":50,"ev":0})"));
    EXPECT_FALSE(gachaLineupJson(0));
    EXPECT_FALSE(gachaLineupJson(4));

    const Json boss = Json::parse(raidBossJson());
    ASSERT_EQ(boss.size(), 9u);
    EXPECT_EQ(boss[5], Json::parse(R"({"i":6,"no":185,"special":34,"lv":1,"speed":83,"hp":500,
        "range":2,"attack":40,"skill1":28,"skill2":54,"skill3":37,"skill4":31,"addhp":400,
        "addattack":50,"score":50})"));
    const Json scoregift = Json::parse(raidScoreGiftJson());
    ASSERT_EQ(scoregift.size(), 25u);
    EXPECT_EQ(scoregift[6], Json::parse(R"({"i":7,"score":3000,"gift":{"type":"unit","no":215}})"));
    const Json rankgift = Json::parse(raidRankGiftJson());
    ASSERT_EQ(rankgift.size(), 5u);
    EXPECT_EQ(rankgift[2], Json::parse(R"({"i":3,"rankqty":30,
        "gift":[{"type":"unit","no":215},{"type":"gold","qty":5000}]})"));
}

// Gathers the character numbers from offers, lineups, bosses and gifts into one set, so a number
// used in several places is looked up once.
TEST(SampleMasterData, EveryCharacterNamedHasARecordButTheSkippedShardOffer) {
    std::set<int> named;
    for (const TradeOffer& o : getBattleTradeData())
        if (o.no) named.insert(*o.no);
    // Shard offer 3 names 249, which has no record, so it is left out here. The last check of this
    // test confirms the record is still absent; once one is added, that check fails and the
    // exception can go.
    for (const TradeOffer& o : getPieceTradeData())
        if (o.no && *o.no != 249) named.insert(*o.no);
    for (int n = 1; n <= 3; ++n)
        for (const auto& e : getGachaData(n).lineup) named.insert(e.no);
    const RaidData r = getRaidData();
    for (const auto& b : r.boss) named.insert(b.no);
    // Only gifts of type unit carry a character number. Gold, diamond and pt gifts have no such
    // key, and at() would throw on them. The type here is unit, not units as in the trade offers.
    auto giftUnits = [&named](const Json& item) {
        if (item.value("type", "") == "unit") named.insert(item.at("no").get<int>());
    };
    // A score gift is passed on directly; a rank gift needs the inner loop over its array.
    for (const auto& t : r.scoregift) giftUnits(t.gift);
    for (const auto& t : r.rankgift)
        for (const Json& item : t.gift) giftUnits(item);

    for (int no : named) EXPECT_TRUE(hasRecord(no)) << "character " << no;
    EXPECT_FALSE(hasRecord(249));
}

}  // namespace
}  // namespace game
