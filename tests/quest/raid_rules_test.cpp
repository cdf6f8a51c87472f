// The score battle's arithmetic: the boss of the moment, the refresh draw, the gift lists and
// the ranking statements against the server's list of shapes.
#include <gtest/gtest.h>

#include <deque>

#include "core/rows/master_row.h"
#include "core/rows/raid_score_row.h"
#include "platform/random.h"
#include "screens/battle/victory_rules.h"
#include "screens/quest/raid_rules.h"
#include "sql_parser.h"
#include "statement_shapes.h"

namespace game {
namespace {

using platform::Json;

// The rows are written with `i` 2 before `i` 1 on purpose: after sortedByI, position 1 is the boss
// with `no` 10 and position 2 the one with `no` 20, so the cases below also fail if the sort is
// lost.
std::vector<Json> bossList() {
    return sortedByI(Json::parse(R"([
        {"i":2,"no":20,"hp":1000,"addhp":500,"attack":50,"addattack":5,"score":100},
        {"i":1,"no":10,"hp":300,"addhp":10,"attack":20,"addattack":2,"score":100}])"));
}

TEST(RaidBoss, TheBossOfTheMomentIsPickedAndScaled) {
    const struct {
        std::int64_t next, nextLv;
        std::int64_t index, level, no, hp, attack, score;
        // True where the stored position lies beyond the list and falls back to 1. A stored 0 also
        // gives the first boss but is not reported as a reset. The level is kept through the
        // reset: stored 3 and 2 give boss 1 at level 2, with 300 + 10 = 310 hp.
        bool reset;
    } cases[] = {
        {0, 0, 1, 1, 10, 300, 20, 100, false},   // stored 0 and 0: the first by `i`, level 1
        {1, -3, 1, 1, 10, 300, 20, 100, false},  // a level below 1 counts as 1
        {2, 3, 2, 3, 20, 2000, 60, 120, false},  // 1000 + 500 x 2
        {2, 8, 2, 8, 20, 4500, 85, 171, false},  // 170.00000000000003 rounds up
        {2, 4, 2, 4, 20, 2500, 65, 130, false},
        // Beyond the list: the first. 1.1 x 100 lies just above 110 too.
        {3, 2, 1, 2, 10, 310, 22, 111, true},
    };
    const auto bosses = bossList();
    for (const auto& c : cases) {
        const auto b = bossOfTheMoment(bosses, c.next, c.nextLv);
        // ASSERT rather than EXPECT, because the lines below dereference the result.
        ASSERT_TRUE(b) << c.next;
        EXPECT_EQ(b->index, c.index) << c.next << "/" << c.nextLv;
        EXPECT_EQ(b->level, c.level) << c.next << "/" << c.nextLv;
        // The source rows have no `lv`; the entry is a copy of the row with the level added and
        // its hp, attack and score replaced by the scaled values.
        EXPECT_EQ(b->entry["lv"], c.level);
        EXPECT_EQ(b->entry["no"], c.no);
        EXPECT_EQ(b->entry["hp"], c.hp) << c.next << "/" << c.nextLv;
        EXPECT_EQ(b->entry["attack"], c.attack) << c.next << "/" << c.nextLv;
        // The expected score grows by a tenth of the base for each level above the first and is
        // then rounded up from floating point. Level 4 gives 130, but level 2 gives 111 and level
        // 8 gives 171, so an exact integer calculation would fail here.
        EXPECT_EQ(b->entry["score"], c.score) << c.next << "/" << c.nextLv;
        EXPECT_EQ(b->indexReset, c.reset);
    }
    // An empty list has no first boss to fall back to, so the result is empty even for the valid
    // pair 1 and 1.
    EXPECT_FALSE(bossOfTheMoment({}, 1, 1));
    EXPECT_EQ(raidBossScore(100, 8), 171);
    EXPECT_EQ(raidBossScore(100, 4), 130);
}

TEST(RaidBoss, ARefreshNeverMeetsTheSameBossAtTheSameLevel) {
    struct Case {
        std::int64_t bosses, win;
        RaidPair before;
    };
    // The single boss can change only in level: with 2 wins and level 2 met before, 1 and 3
    // remain. The pairs {0, 0} and {9, 1} are out of range, and both stand for boss 1 at level 1.
    const Case cases[] = {{3, 2, {2, 3}}, {1, 2, {1, 2}}, {2, 5, {0, 0}}, {4, 3, {9, 1}}};
    for (const auto& c : cases) {
        // The draw is random, so each case is repeated over 200 fixed seeds; a failing seed is
        // printed and can be run again with the same result.
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            platform::Random rng(seed);
            const RaidPair p =
                refreshPair([&](long long lo, long long hi) { return rng.intIn(lo, hi); }, c.bosses,
                            c.win, c.before);
            // The stored pair is first brought into range as the boss of the moment does it, since
            // the player met that boss and not the raw numbers. Stored 9 with 4 bosses counts as
            // 1.
            const RaidPair met{c.before.next < 1 || c.before.next > c.bosses ? 1 : c.before.next,
                               c.before.nextLv < 1 ? 1 : c.before.nextLv};
            EXPECT_FALSE(p == met) << seed;
            EXPECT_GE(p.next, 1);
            EXPECT_LE(p.next, c.bosses);
            EXPECT_GE(p.nextLv, 1);
            // The highest level is one above the wins, so 2 wins allow levels 1 to 3.
            EXPECT_LE(p.nextLv, c.win + 1);
            if (c.bosses == 1) {
                EXPECT_EQ(p.next, 1);
            }
        }
    }
    // The draw is asked again while it gives the pair met before.
    std::deque<long long> draws{2, 3, 2, 3, 1, 3};
    const RaidPair p = refreshPair(
        [&](long long, long long) {
            // Each try takes two numbers, the boss and then the level. The list holds three tries:
            // 2/3 is the pair met before and is refused twice, then 1/3 is taken. A fourth try
            // would read from an empty deque.
            const long long v = draws.front();
            draws.pop_front();
            return v;
        },
        3, 2, {2, 3});
    EXPECT_EQ(p, (RaidPair{1, 3}));
    // Nothing may be left over: the draw must stop at the first pair that differs and take no
    // number beyond it.
    EXPECT_TRUE(draws.empty());
}

TEST(RaidGifts, ScoreTiersFilterByTotalAndMarkByPosition) {
    const auto tiers = sortedByI(Json::parse(R"([
        {"i":3,"score":300,"gift":{"type":"gold","qty":3}},
        {"i":1,"score":100,"gift":{"type":"pt","qty":1}},
        {"i":2,"score":200,"gift":{"type":"diamond","qty":2}}])"));
    const struct {
        bool filter;
        std::int64_t total, gift;
        std::vector<std::int64_t> positions;
        std::vector<bool> received;
    } cases[] = {
        {false, 200, 1, {1, 2, 3}, {true, false, false}},
        // A tier equal to the total is hidden; the mark follows `gift`, not the score.
        {true, 200, 1, {3}, {false}},
        {true, 0, 3, {1, 2, 3}, {true, true, true}},
        {true, 300, 3, {}, {}},
    };
    for (const auto& c : cases) {
        // `gift` is the count of tiers already received, so positions up to it carry the mark.
        // With a total of 200 and the filter on, only the tier of 300 is left, and it keeps
        // position 3 instead of being renumbered.
        const auto rows = scoreGiftRows(tiers, c.filter, c.total, c.gift);
        std::vector<std::int64_t> positions;
        std::vector<bool> received;
        for (const auto& r : rows) {
            positions.push_back(r.position);
            received.push_back(r.received);
        }
        EXPECT_EQ(positions, c.positions) << c.filter << " " << c.total;
        EXPECT_EQ(received, c.received) << c.filter << " " << c.total;
    }
}

TEST(RaidGifts, RankTiersFollowOneAnother) {
    const auto ranges = rankGiftRanges(sortedByI(Json::parse(R"([
        {"i":2,"rankqty":9,"gift":[{"type":"gold","qty":1},{"type":"pt","qty":2}]},
        {"i":1,"rankqty":1,"gift":[{"type":"diamond","qty":5}]},
        {"i":3,"rankqty":30,"gift":[]}])")));
    ASSERT_EQ(ranges.size(), 3u);
    // `rankqty` is the width of a tier, not its last rank. Widths 1, 9 and 30 give 1, then 2 to 1
    // + 9 = 10, then 11 to 10 + 30 = 40.
    const std::vector<std::string> headings = {"1位", "2位～10位", "11位～40位"};
    for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].heading, headings[i]);
    EXPECT_EQ(ranges[1].gifts.size(), 2u);
    EXPECT_EQ(ranges[2].gifts, Json::array());
    // A last rank of 0 or less is raised to 1; a tier without gifts has none.
    const auto none = rankGiftRanges(sortedByI(Json::parse(R"([{"i":1,"rankqty":0}])")));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].heading, "1位");
    EXPECT_EQ(none[0].gifts, Json::array());
}

TEST(RaidGifts, ListColumnsDecodeOrSayTheyCannot) {
    const struct {
        Json row;
        bool ok;
        std::size_t size;
    } cases[] = {
        {{{"boss", ""}}, true, 0},
        {Json::object(), true, 0},
        {{{"boss", "[{\"i\":1},{\"i\":2}]"}}, true, 2},
        {{{"boss", "[{\"i\":1"}}, false, 0},
        {{{"boss", "{\"i\":1}"}}, false, 0},
    };
    for (const auto& c : cases) {
        const JsonList l = jsonListOf(c.row, "boss");
        // An empty list alone does not tell a missing column from an unreadable one, so `ok`
        // carries the difference. Valid JSON that is an object and no list counts as unreadable
        // too.
        EXPECT_EQ(l.ok, c.ok) << c.row.dump();
        EXPECT_EQ(l.list.size(), c.size) << c.row.dump();
    }
}

// Each statement the screen sends, built for the examples' stand-in table, is one the server
// lists; wider lists are refused.
TEST(RaidStatements, TheScreensStatementsAreListed) {
    const tableserver::ShapeList shapes(tableserver::clientStatements());
    const std::string t = tableserver::kScoreTableName;
    // A statement passes in three steps: it compiles, its shape is among the listed ones, and its
    // repeated part is no longer than that shape allows.
    const auto accepted = [&](const std::string& sql) {
        tableserver::PermissiveResolver names;
        std::string error;
        const auto c = tableserver::compileStatement(sql, names, error);
        if (!c) return false;
        const auto* a = shapes.find(c->shape);
        return a && c->repeats <= a->maxRepeats;
    };
    // The two lists stand on either side of the limit: 22 ids are still accepted, 23 have the same
    // form but are too many.
    std::vector<std::int64_t> ids22, ids23;
    for (int i = 1; i <= 23; ++i) {
        if (i <= 22) ids22.push_back(i);
        ids23.push_back(i);
    }
    const struct {
        std::string sql;
        bool ok;
    } cases[] = {
        {scoreRefreshStatement(t, 7, {2, 3}), true},
        {rankingTopStatement(t, 40), true},
        {rankingAroundStatement(t, 510), true},
        {profilesStatement({5}), true},
        {profilesStatement(ids22), true},
        {profilesStatement(ids23), false},
        {"INSERT INTO `scoreTable` (`id`,`next`,`nextLv`) VALUES (1,2,3) ON DUPLICATE KEY "
         "UPDATE `next`=VALUES(`next`),`score`=VALUES(`score`)",
         false},
        {"SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM (SELECT "
         "`id`,`score` FROM `scoreTable` WHERE `score`>=0 ORDER BY `score` DESC,`id` DESC "
         "LIMIT 0,40) AS `leading` ORDER BY `score` DESC,`id` DESC LIMIT 20,20",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(accepted(c.sql), c.ok) << c.sql;
    // Ranks 1 to 3 have icons of their own; rank 4 falls to the shared icon 0.
    EXPECT_EQ(rankIcon(1), "image/score/icon_rank_1.png");
    EXPECT_EQ(rankIcon(3), "image/score/icon_rank_3.png");
    EXPECT_EQ(rankIcon(4), "image/score/icon_rank_0.png");
}

}  // namespace
}  // namespace game
