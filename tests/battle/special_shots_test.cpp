#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/special_harness.h"

namespace game::testing {
namespace {

constexpr double kAttack = 50;
constexpr int kUserAtb = 3;  // differs from every record's atb: tells a normal hit apart
constexpr double kSturdy = 100000;
constexpr double kFrameMs = 17;

enum class Kind { Normal, SpecialAtb, Scaled };

// Who stands where, as a party user sees it: "user", "foe", "ally" or "block"; hits is how
// often the unit is struck.
struct Placed {
    const char* role;
    int col, row;
    int hits;
};

struct Row {
    int file;
    int rows;  // of the map
    std::vector<Placed> field;
    Kind kind;
    // ms from the call of func: shot k leaves at k x 150 ms (or at its member's time) and
    // moves one step a frame; a thrust lands at its animation's end or its fixed time
    double firstHitMs;
    double doneMs;
    std::vector<long long> draws;  // the script's draws; empty: none expected
};

struct Side {
    const char* name;
    bool party;
};

// Mirrored for an enemy user: the pattern turned by 180 degrees.
CellPos placeFor(const Side& s, const Row& r, const Placed& p) {
    if (s.party) return {p.col, p.row};
    return {kGridColumns + 1 - p.col, r.rows + 1 - p.row};
}

struct Fired {
    SpecialRunRecord record;
    std::map<const BattleUnit*, int> struck;
    std::vector<UnitPtr> units;  // in the order of the row's field
    UnitPtr user;
};

Fired fire(SpecialHarness& h, const Row& r, const Side& s) {
    Fired out;
    int index = 1;
    for (const Placed& p : r.field) {
        const CellPos c = placeFor(s, r, p);
        const std::string role = p.role;
        UnitPtr u;
        if (role == "block") {
            u = h.block(index++, c.col, c.row);
        } else {
            const bool partySide = (role == "foe") != s.party;
            u = h.unit(partySide ? UnitType::player : UnitType::enemy, index++, c.col, c.row,
                       role == "user" ? 100 : kSturdy, kAttack);
            u->atb = kUserAtb;
        }
        if (role == "user") out.user = u;
        out.units.push_back(u);
    }
    if (!r.draws.empty()) h.scriptDraws(r.draws);
    out.record = h.run(specialWithFile(r.file), *out.user);
    for (const SpecialOp& op : out.record.of("damage")) ++out.struck[op.target.get()];
    return out;
}

std::vector<long long> repeated(long long v, int n) {
    return std::vector<long long>(static_cast<std::size_t>(n), v);
}

std::vector<long long> concat(std::vector<long long> a, const std::vector<long long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// At the edge of the field one twin arrow flies outside the grid and meets nobody.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        // Ring of twelve paths: the first unit of another type on each, allies passed over.
        {9,
         10,
         {{"user", 5, 8, 0},
          {"ally", 5, 6, 0},
          {"foe", 5, 5, 1},
          {"foe", 5, 4, 0},
          {"block", 3, 5, 1},
          {"foe", 1, 8, 1}},
         Kind::Normal,
         750,
         2567,
         {}},
        {81,
         10,
         {{"user", 5, 8, 0}, {"ally", 5, 6, 0}, {"foe", 5, 5, 1}, {"foe", 5, 4, 0}},
         Kind::Normal,
         1033,
         2567,
         {}},
        // Twelve rows ahead, every unit of the column once.
        {10,
         14,
         {{"user", 3, 14, 0},
          {"foe", 3, 12, 1},
          {"block", 3, 8, 1},
          {"foe", 3, 7, 1},
          {"foe", 3, 2, 1},
          {"foe", 3, 1, 0},
          {"foe", 4, 7, 0}},
         Kind::Normal,
         250,
         833,
         {}},
        {85,
         14,
         {{"user", 3, 14, 0},
          {"foe", 2, 10, 1},
          {"foe", 4, 3, 1},
          {"foe", 3, 10, 0},
          {"foe", 3, 3, 0}},
         Kind::Normal,
         350,
         833,
         {}},
        {85,
         14,
         {{"user", 1, 14, 0}, {"foe", 2, 8, 1}, {"foe", 1, 8, 0}},
         Kind::Normal,
         467,
         833,
         {}},
        // Nine of ten aims drawn ahead, one to the right, none to the left.
        {12,
         10,
         {{"user", 3, 8, 0}, {"foe", 3, 6, 9}, {"foe", 5, 8, 1}, {"foe", 1, 8, 0}},
         Kind::Normal,
         283,
         1633,
         concat(repeated(0, 9), {1})},
        {29,
         10,
         {{"user", 3, 8, 0}, {"foe", 2, 5, 5}, {"foe", 4, 5, 5}, {"foe", 3, 5, 0}},
         Kind::SpecialAtb,
         383,
         1733,
         concat(repeated(0, 5), repeated(2, 5))},
        // Three piercing fireballs at once: the middle one passes two foes; the side ones end
        // at 800 ms, the middle one at 850, and done comes once, with the last.
        {33,
         10,
         {{"user", 3, 8, 0},
          {"foe", 1, 6, 1},
          {"foe", 5, 6, 1},
          {"foe", 3, 7, 1},
          {"foe", 3, 5, 1}},
         Kind::Normal,
         150,
         850,
         {}},
        // Four blades of one length end in one frame: the counter reaches zero once.
        {36,
         10,
         {{"user", 4, 5, 0}, {"foe", 3, 4, 1}, {"foe", 2, 3, 1}, {"foe", 2, 7, 1}},
         Kind::SpecialAtb,
         83,
         467,
         {}},
        {39,
         10,
         {{"user", 3, 8, 0}, {"foe", 3, 5, 10}, {"foe", 1, 5, 0}},
         Kind::SpecialAtb,
         1367,
         2717,
         repeated(2, 10)},
        {68,
         10,
         {{"user", 3, 8, 0},
          {"foe", 3, 6, 1},
          {"foe", 3, 5, 1},
          {"foe", 6, 5, 1},
          {"foe", 4, 6, 0}},
         Kind::SpecialAtb,
         367,
         483,
         {}},
        // The three cells ahead at the animation's end.
        {30,
         10,
         {{"user", 3, 8, 0},
          {"foe", 3, 7, 1},
          {"foe", 3, 6, 1},
          {"block", 3, 5, 1},
          {"foe", 3, 4, 0},
          {"foe", 4, 7, 0}},
         Kind::Normal,
         483,
         483,
         {}},
        {79,
         10,
         {{"user", 3, 8, 0}, {"foe", 3, 7, 1}, {"foe", 3, 5, 1}, {"foe", 3, 4, 0}},
         Kind::Normal,
         150,
         150,
         {}},
        // The cross of twelve cells at 600 ms.
        {31,
         12,
         {{"user", 3, 6, 0},
          {"foe", 3, 3, 1},
          {"foe", 3, 9, 1},
          {"foe", 6, 6, 1},
          {"foe", 1, 6, 1},
          {"foe", 4, 7, 0},
          {"foe", 3, 2, 0}},
         Kind::Scaled,
         600,
         600,
         {}},
    };
    return table;
}

TEST(ShotSpecials, EachMemberReachesItsUnitsWithItsKindAtItsTimeAndIsDoneOnce) {
    const Side sides[] = {{"party user", true}, {"enemy user", false}};
    for (const Row& r : rows()) {
        for (const Side& s : sides) {
            SCOPED_TRACE(std::string("file ") + std::to_string(r.file) + ", " + s.name);
            SpecialHarness h(r.rows);
            const Fired f = fire(h, r, s);
            ASSERT_TRUE(f.record.found);
            EXPECT_TRUE(f.record.returned);
            for (std::size_t i = 0; i < r.field.size(); ++i) {
                const int got =
                    f.struck.count(f.units[i].get()) ? f.struck.at(f.units[i].get()) : 0;
                EXPECT_EQ(got, r.field[i].hits)
                    << r.field[i].role << " at " << r.field[i].col << "," << r.field[i].row;
            }
            const SpecialRecord rec = getSpecialData(specialWithFile(r.file));
            const std::vector<SpecialOp> hits = f.record.of("damage");
            ASSERT_FALSE(hits.empty());
            for (const SpecialOp& op : hits) {
                EXPECT_EQ(op.mode, "avoid");
                switch (r.kind) {
                    case Kind::Normal:
                        EXPECT_DOUBLE_EQ(op.amount, kAttack);
                        EXPECT_EQ(op.atb, kUserAtb);
                        break;
                    case Kind::SpecialAtb:
                        EXPECT_DOUBLE_EQ(op.amount, kAttack);
                        EXPECT_EQ(op.atb, rec.atb);
                        break;
                    case Kind::Scaled:
                        EXPECT_DOUBLE_EQ(op.amount, kAttack * rec.power);
                        EXPECT_EQ(op.atb, rec.atb);
                        break;
                }
            }
            double first = hits.front().atMs, last = hits.front().atMs;
            for (const SpecialOp& op : hits) {
                first = std::min(first, op.atMs);
                last = std::max(last, op.atMs);
            }
            EXPECT_NEAR(first, r.firstHitMs, kFrameMs);
            EXPECT_EQ(f.record.doneCalls, 1);
            ASSERT_TRUE(f.record.doneAtMs);
            EXPECT_NEAR(*f.record.doneAtMs, r.doneMs, kFrameMs);
            EXPECT_GE(*f.record.doneAtMs, last) << "done after the last hit";
        }
    }
}

// A boss listed on two cells of the cross is struck once per cell.
TEST(ShotSpecials, TheCrossStrikesABossOnTwoOfItsCellsTwice) {
    SpecialHarness h(12);
    UnitPtr user = h.party(1, 3, 6);
    UnitPtr boss = h.boss(3, 4);  // columns 3-4, rows 4-5: (3,4) and (3,5) lie on the cross
    const SpecialRunRecord r = h.run(specialWithFile(31), *user);
    int onBoss = 0;
    for (const SpecialOp& op : r.of("damage"))
        if (op.target == boss) ++onBoss;
    EXPECT_EQ(onBoss, 2);
    EXPECT_EQ(r.doneCalls, 1);
}

// With nobody anywhere, every member plays in full and is done once.
TEST(ShotSpecials, WithoutAnyTargetEveryMemberIsDoneOnce) {
    for (const Row& r : rows()) {
        SCOPED_TRACE("file " + std::to_string(r.file));
        SpecialHarness h(r.rows);
        UnitPtr user = h.party(1, r.field.front().col, r.field.front().row);
        const SpecialRunRecord rec = h.run(specialWithFile(r.file), *user);
        EXPECT_TRUE(rec.of("damage").empty());
        EXPECT_EQ(rec.doneCalls, 1);
        EXPECT_FALSE(rec.sprites.empty()) << "the effect still plays";
    }
}

// Shots still flying inside a user that was removed report no end: done comes once all the
// same, and nothing more is dealt.
TEST(ShotSpecials, AUserRemovedMidVolleyIsDoneOnceAndDealsNoMore) {
    for (const int file : {9, 39}) {
        SCOPED_TRACE("file " + std::to_string(file));
        SpecialHarness h(10);
        UnitPtr user = h.enemy(1, 3, 3);
        h.party(2, 3, 6, kSturdy);
        h.party(3, 4, 6, kSturdy);
        h.party(4, 2, 6, kSturdy);
        double removedAt = -1;
        const SpecialRunRecord r = h.run(specialWithFile(file), *user, 8000, 1000, [&](double ms) {
            if (removedAt < 0 && ms >= 700) {
                removedAt = ms;
                h.view->removeFromField(user, "test");
            }
        });
        EXPECT_EQ(r.doneCalls, 1);
        ASSERT_TRUE(r.doneAtMs);
        EXPECT_LE(*r.doneAtMs, removedAt + 50);
        for (const SpecialOp& op : r.of("damage")) EXPECT_LT(op.atMs, removedAt);
    }
}

// The same seed draws the same aims; another seed other aims, but as many shots.
TEST(ShotSpecials, DrawnAimsFollowTheSeed) {
    struct Case {
        int file;
        std::vector<CellPos> aimCells;  // one foe on each cell an aim can reach first
    };
    const Case cases[] = {
        {12, {{3, 6}, {5, 8}, {3, 10}, {1, 8}}},
        {29, {{2, 5}, {3, 5}, {4, 5}}},
        {39, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file " + std::to_string(c.file));
        const auto spread = [&](std::uint64_t seed) {
            SpecialHarness h(12, seed);
            UnitPtr user = h.party(1, 3, 8);
            std::vector<UnitPtr> foes;
            int index = 2;
            for (const CellPos& p : c.aimCells)
                foes.push_back(h.enemy(index++, p.col, p.row, kSturdy));
            const SpecialRunRecord r = h.run(specialWithFile(c.file), *user);
            std::vector<int> per(foes.size(), 0);
            for (const SpecialOp& op : r.of("damage"))
                for (std::size_t i = 0; i < foes.size(); ++i)
                    if (op.target == foes[i]) ++per[i];
            return per;
        };
        const std::vector<int> a = spread(1), again = spread(1), other = spread(7);
        EXPECT_EQ(a, again);
        EXPECT_NE(a, other);
        const auto sum = [](const std::vector<int>& v) {
            int n = 0;
            for (int x : v) n += x;
            return n;
        };
        EXPECT_EQ(sum(a), 10);
        EXPECT_EQ(sum(other), 10);
    }
}

}  // namespace
}  // namespace game::testing
