/*
 * Checks the rules behind a summon, from the weighted draw over a lineup to the chain of saves
 * that pays for it. A roll between 1 and the total weight picks an entry, the picked entries
 * become units, and pullChain puts payment, units and the next unit index in order. The other
 * tests cover how a lineup is sorted, labelled and thinned out for display, and that the server's
 * seed holds the same lineups as the code.
 */
#include "rules/summon_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game {
namespace {

// Weights 3, 0, 5 (2 x ev 2.5 is not possible: ev is whole), 2.
const std::vector<GachaLineupEntry> kLineup = {
    {1, 10, 3, 0}, {2, 11, 0, 0}, {3, 12, 1, 5}, {4, 13, 2, 1}};

TEST(Summon, RollsDrawTheFirstEntryWhoseRunningSumReachesThem) {
    // Each weight is multiplied by its event, with event 0 counting as 1: 3 x 1, 0, 1 x 5 and 2 x
    // 1 make 10.
    EXPECT_EQ(totalWeight(kLineup), 10);
    const struct {
        std::int64_t r;
        int no;  // 0: nothing
    } cases[] = {{0, 0}, {1, 10}, {3, 10}, {4, 12}, {8, 12}, {9, 13}, {10, 13}, {11, 0}};
    // The running sums are 3, 3, 8 and 10. Number 11 shares the sum 3 with number 10, which comes
    // first, so it is never drawn. Rolls 0 and 11 lie outside 1 to 10 and give null.
    for (const auto& c : cases) {
        const GachaLineupEntry* e = entryForRoll(kLineup, c.r);
        EXPECT_EQ(e ? e->no : 0, c.no) << c.r;
    }
}

TEST(Summon, DrawsComeFromTheScriptedSourceInOrder) {
    std::vector<std::int64_t> rolls = {3, 4, 10};
    std::size_t next = 0;
    std::vector<std::int64_t> totals;
    const auto units = drawUnits(kLineup, 3, 10, [&](std::int64_t total) {
        totals.push_back(total);
        return rolls[next++];
    });
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(drawnNumbers(units), "10,12,13");
    EXPECT_EQ(units[0].lv, 10);
    EXPECT_EQ(totals, (std::vector<std::int64_t>{10, 10, 10}));
    // Nothing is drawn from a lineup of weight 0.
    EXPECT_TRUE(drawUnits({{1, 11, 0, 0}}, 1, 5, [](std::int64_t) { return 1; }).empty());
}

TEST(Summon, CarouselKeepsTenPlainEntriesAndTheFeaturedOnes) {
    std::vector<GachaLineupEntry> sorted;
    // Twelve plain entries, of which ten are kept. Number 300 joins them through its event, making
    // 11 in each case. In case 2 number 220 counts as plain, but it comes after the tenth and is
    // dropped.
    for (int i = 0; i < 12; ++i) sorted.push_back({i + 1, 100 + i, 1, 0});
    sorted.push_back({13, 220, 1, 0});  // left out of cases 1 and 3 only
    sorted.push_back({14, 300, 1, 2});
    sorted.push_back({15, 301, 1, -1});  // drawn, never shown
    const struct {
        int gachaCase;
        std::size_t shown;
    } cases[] = {{1, 11}, {2, 11}, {3, 11}};
    for (const auto& c : cases) {
        const auto shown = carouselEntries(sorted, c.gachaCase);
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_EQ(shown.back().no, 300);
    }
    // Before the tenth plain entry the restricted number counts in case 2.
    std::vector<GachaLineupEntry> restrictedFirst(1, GachaLineupEntry{0, 230, 1, 0});
    for (const auto& e : sorted) restrictedFirst.push_back(e);
    EXPECT_EQ(carouselEntries(restrictedFirst, 2).front().no, 230);
    EXPECT_NE(carouselEntries(restrictedFirst, 1).front().no, 230);
}

TEST(Summon, TheLineupListsByRarityThenNumberWithItsHeadingsAndNotes) {
    // 3 and 21 are of rarity 4 and 3, 13 and 19 of rarity 1.
    const auto sorted = sortLineup({{1, 13, 50, 0}, {2, 21, 30, 0}, {3, 19, 50, 3}, {4, 3, 5, 0}});
    std::vector<int> order;
    for (const auto& e : sorted) order.push_back(e.no);
    // Higher rarity comes first, and within one rarity the higher number, so 19 stands before 13.
    // That puts the entry with event 3 at position 2 for the label check.
    EXPECT_EQ(order, (std::vector<int>{3, 21, 19, 13}));
    EXPECT_EQ(rateLabel(sorted[2]), "確率3倍中!!");
    EXPECT_EQ(rateLabel({0, 1, 1, 1}), "");
    const struct {
        int rare;
        const char* heading;
    } headings[] = {{6, "★★★★★ 超激レア！"},
                    {5, "★★★★★ 超激レア！"},
                    {4, "★★★★☆ 激レア！"},
                    {3, "★★★☆☆ レア！"},
                    {2, "★★☆☆☆"},
                    {1, "★☆☆☆☆"}};
    for (const auto& h : headings) EXPECT_EQ(rarityHeading(h.rare), h.heading) << h.rare;
    const auto notes = lineupNotes("ダイヤガチャ");
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0], "ダイヤガチャは、この出現ユニット一覧の中から抽選されます。");
}

TEST(Summon, CasesPricesAndVersions) {
    EXPECT_EQ(gachaCaseOfId(2), 1);
    EXPECT_EQ(gachaCaseOfId(1), 3);
    EXPECT_EQ(gachaCaseOfId(3), 2);
    EXPECT_EQ(summonPrice(1) * 10, 3000);
    EXPECT_EQ(summonPrice(3), 100);
    EXPECT_EQ(summonLevel(3), 5);
    EXPECT_TRUE(versionAllows("1.04", "1.04"));
    EXPECT_FALSE(versionAllows("1.1", "1.04"));
}

TEST(Summon, APullPaysFirstAndAddsItsUnitsLast) {
    PlayerRecord p;
    p.diamond = 3000;
    p.unitindex = 41;
    std::vector<UnitRecord> units(10);
    for (int i = 0; i < 10; ++i) {
        units[i].no = 10 + i;
        units[i].index = 41 + i;
        units[i].lv = 10;
    }
    // Ten pulls at 300 use up the 3000 diamonds exactly. The units take indexes 41 to 50, so the
    // last step stores 51 as the next free one.
    const PaidChain chain = pullChain(5, 1800000000, 1, p, units);
    ASSERT_EQ(chain.steps.size(), 3u);
    EXPECT_EQ(chain.steps[0].table, "players");
    EXPECT_EQ(chain.steps[0].values, (FieldList{{"diamond", 0}}));
    EXPECT_EQ(chain.steps[1].table, "units");
    EXPECT_EQ(chain.steps[2].values, (FieldList{{"unitindex", 51}}));
    ASSERT_EQ(chain.bestEffort.size(), 1u);
    EXPECT_EQ(chain.bestEffort[0].table, "gachaLogs");
    // Friend points pay in their own column.
    EXPECT_EQ(pullChain(5, 0, 3, p, {units[0]}).steps[0].values, (FieldList{{"pt", -100}}));
}

TEST(Summon, TheSeedHoldsTheSampleLineups) {
    std::ifstream in(std::string(TEST_SOURCE_DIR "/server/seed/sub.sql"));
    std::stringstream seed;
    seed << in.rdbuf();
    for (int n = 1; n <= 3; ++n) {
        const auto json = gachaLineupJson(n);
        ASSERT_TRUE(json);
        // The JSON must appear in the seed character for character between single quotes; even a
        // change of spacing on one side fails. A seed that cannot be opened reads as empty and
        // fails too.
        EXPECT_NE(seed.str().find("'" + *json + "'"), std::string::npos) << n;
    }
}

}  // namespace
}  // namespace game
