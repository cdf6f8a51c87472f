/*
 * Plays specials through SpecialHarness and compares the recorded strikes, sprites and completions
 * with what is expected. The table in members() gives, by file number, the cells struck, their
 * times and the moment of completion, written as a party unit uses them; a side sign of -1 turns
 * the cells for enemies and bosses. CellField fills the board with victims so that no strike goes
 * unseen, and SmallField holds just the units a case needs. Further tests cover where effects
 * stand, victims that die, move or arrive late, and a user removed midway.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/special_harness.h"
#include "core/framereel.h"
#include "rules/special_data.h"

namespace game::testing {
namespace {

using Cells = std::vector<BattleScreen::Offset>;

// The lists of the members as a party unit uses them.
const Cells kBlock{{-1, -1}, {0, -1},  {1, -1}, {-1, -2}, {0, -2},
                   {1, -2},  {-1, -3}, {0, -3}, {1, -3}};
// Eleven wide so that it spans the six columns from wherever the user stands. From column 3 the
// offsets -2 to 3 are on the board and the other five are dropped.
const Cells kRowTwo{{-5, -2}, {-4, -2}, {-3, -2}, {-2, -2}, {-1, -2}, {0, -2},
                    {1, -2},  {2, -2},  {3, -2},  {4, -2},  {5, -2}};
// Down the left side, along the bottom, up the right and back over the top. The order counts, as
// member 14 strikes these cells one after another.
const Cells kRing{{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
// Every second cell of a 7 x 7 square without its centre, 24 in all, listed row by row from the
// top. A negative odd sum leaves -1 and not 1 in C++, so the remainder is compared with 0.
const Cells kChecker = [] {
    Cells out;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if ((dx + dy) % 2 == 0 && (dx != 0 || dy != 0)) out.push_back({dx, dy});
    return out;
}();

// How a strike's amount and attribute are expected: Special is attack x the special's power with
// the special's attribute, Own the same amount with the user's attribute, Fire the same amount
// with attribute 1, and Plain the bare attack with the user's attribute.
enum class Kind { Special, Own, Fire, Plain };

// Cells struck together at one moment, in order.
struct Step {
    double atMs;
    Cells cells;
};

struct Member {
    int file;
    bool turned;  // the list turned by the side sign
    Kind kind;
    std::vector<Step> steps;
    // May come well after the last strike: member 16 strikes at 200 ms and completes at 700 ms.
    double doneMs;
};

// Frames at 60 a second as ms: ticks(21) is 350.
double ticks(int n) {
    return n * 1000.0 / 60;
}

// One step per cell, its time asked from at with a position that starts at 1. For kRing, 50 + 50 x
// i gives 100 ms for the first cell and 450 ms for the eighth.
std::vector<Step> each(const Cells& cells, const std::function<double(int)>& at) {
    std::vector<Step> out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out.push_back({at(static_cast<int>(i) + 1), {cells[i]}});
    return out;
}

// Repeats the list as a whole, not cell by cell: {a, b} twice is a, b, a, b. Strikes are compared
// in order, so this matters.
Cells times(int n, const Cells& cells) {
    Cells out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// Five sparks, their strikes at 200, 300, 400, 500 and 600 ms. A spark goes through the list as
// many times as it has cells, so three cells get 9 strikes a spark and 15 each over the five.
std::vector<Step> sparkSteps(const Cells& cells) {
    std::vector<Step> out;
    for (int i = 1; i <= 5; ++i)
        out.push_back({100.0 * i + ticks(6), times(static_cast<int>(cells.size()), cells)});
    return out;
}

// With every draw at the low end of its range: member 19's hits all go to the first ring
// cell as explosions, and member 21's meteors land together in list order.
const std::vector<Member>& members() {
    static const std::vector<Member> rows = [] {
        const Cells sparks3{{0, -1}, {-1, -1}, {1, -1}};
        // Cells inside a step stand in the order they are struck. Where a step repeats a cell, or
        // two steps share one, it is struck again: (0, -2) is in both steps of member 72.
        std::vector<Member> m{
            {11,
             true,
             Kind::Special,
             {{ticks(21), {{0, -4}, {-1, -3}, {0, -3}, {1, -3}, {0, -2}}}},
             ticks(21)},
            {13, true, Kind::Special, {{ticks(39), kBlock}}, ticks(39)},
            {16, true, Kind::Own, {{200, {{0, -1}, {0, -1}}}}, 700},
            {37, true, Kind::Special, {{ticks(36), kBlock}}, ticks(36)},
            {42, true, Kind::Special, {{600, kBlock}}, 1200},
            {46, true, Kind::Special, {{300, kBlock}}, 800},
            {48, true, Kind::Special, {{2800, kBlock}}, 3000},
            {49, true, Kind::Special, {{ticks(21), kBlock}}, ticks(21)},
            {66, true, Kind::Special, {{1500 + ticks(15), kBlock}}, 1500 + ticks(15)},
            {70, true, Kind::Special, {{ticks(18), kBlock}}, ticks(18)},
            {72,
             true,
             Kind::Own,
             {{10 + ticks(8), {{2, 0}, {1, -1}, {0, -2}, {-1, -3}}},
              {200 + ticks(8), {{-2, 0}, {-1, -1}, {0, -2}, {1, -3}}}},
             200 + ticks(8)},
            {74,
             true,
             Kind::Own,
             {{10 + ticks(21),
               {{0, -1}, {0, -2}, {0, -3}, {0, -4}, {1, -1}, {1, 0}, {-1, -1}, {-1, 0}}}},
             10 + ticks(21)},
            {76,
             true,
             Kind::Own,
             {{10 + ticks(12), {{-1, -2}, {0, -1}, {0, -2}, {0, -3}, {1, -2}}}},
             10 + ticks(12)},
            {80, true, Kind::Own, {{ticks(21), kBlock}}, ticks(21)},
            {82, true, Kind::Own, sparkSteps({{0, -1}}), 600},
            {83, true, Kind::Own, sparkSteps(sparks3), 600},
            {84,
             true,
             Kind::Own,
             {{ticks(8) + 100 + ticks(6), times(2, {{-1, 0}, {-1, -1}})}},
             ticks(8) + 100 + ticks(6)},
            {14, false, Kind::Own, each(kRing, [](int i) { return 50.0 + 50 * i; }), 1250},
            {19,
             false,
             Kind::Plain,
             {{960, times(4, {{-1, -1}})},
              {2560, times(4, {{-1, -1}})},
              {4160, times(4, {{-1, -1}})}},
             5300},
            {21, false, Kind::Fire, {{710, kChecker}}, 4000},
            {27,
             true,
             Kind::Special,
             {{1400, {{-1, -2}, {0, -3}, {1, -2}, {0, -1}, {0, -2}}}},
             1700},
            {40, true, Kind::Special, each(kRowTwo, [](int i) { return 510.0 + 100 * i; }), 2110},
            {43, true, Kind::Special, {{1000, kRowTwo}}, 1000},
            {44, true, Kind::Special, {{1000, kRowTwo}, {2000, kRowTwo}}, 2000},
            {51, true, Kind::Special, {{1500, kRowTwo}}, 2200},
        };
        return m;
    }();
    return rows;
}

// Animation ends come "about" their tick count after the start: two frames and a bit.
constexpr double kTolMs = 40;
constexpr double kAttack = 100;

// d is 1 for a party unit, which strikes up the screen, and -1 for enemies and bosses, which
// strike down. Multiplying an offset by it turns the pattern half round.
struct Side {
    UnitType type;
    double d;
};

// A strike as the test reads it: the victim's cell from the user's, the power and attribute.
struct Seen {
    int dx, dy;
    double amount;
    int atb;
    double atMs;
    std::string mode;
};

// A field of 10 rows, the user at column 3 row 5 (a boss's top-left cell), an opponent of
// the user on every other cell with hit points enough for every strike.
struct CellField {
    SpecialHarness h;
    UnitPtr user;
    CellPos home;

    explicit CellField(const Side& side, int atb, std::uint64_t seed = 1) : h(10, seed) {
        const UnitType type = side.type;
        if (type == UnitType::boss)
            user = h.boss(3, 5, 1e6, kAttack);
        else
            user = h.unit(type, 1, 3, 5, 1e6, kAttack);
        user->atb = atb;
        // Taken before the run, since some members move the user while they play.
        home = h.view->cellOf(*user);
        const UnitType foe = type == UnitType::player ? UnitType::enemy : UnitType::player;
        int index = 10;
        // Cells already taken are skipped, so a boss's whole body stays free of victims. Indexes
        // start at 10 to keep clear of the user's.
        for (int col = 1; col <= 6; ++col)
            for (int row = 1; row <= 10; ++row)
                if (!h.at(col, row)) h.unit(foe, index++, col, row, 1e6, 10);
    }

    std::vector<Seen> strikes(const SpecialRunRecord& r) const {
        std::vector<Seen> out;
        for (const SpecialOp& op : r.of("damage")) {
            if (op.target == user) continue;  // a reaction of the field, not the special's
            // The cell is read once the run is over, so a victim has to stand where it was struck.
            // The full board sees to that, as it leaves no free cell to be pushed to.
            const CellPos c = h.view->cellOf(*op.target);
            out.push_back(
                {c.col - home.col, c.row - home.row, op.amount, op.atb, op.atMs, op.mode});
        }
        return out;
    }
    // Call it only for a cell on the board, because the result of cell is used without a check. A
    // boss answers for more than its home cell.
    bool ownCell(int col, int row) const { return h.view->cell(col, row)->obj == user; }
};

// Giving the user 4, or 5 where the special has 4, lets a strike's attribute show whether it came
// from the user or from the special.
int ownAtbFor(const SpecialRecord& sp) {
    return sp.atb == 4 ? 5 : 4;  // never the special's own, never fire
}

TEST(CellSpecials, EachMemberStrikesItsCellsWithItsKindAtItsTimesForEverySide) {
    const Side sides[] = {{UnitType::player, 1}, {UnitType::enemy, -1}, {UnitType::boss, -1}};
    for (const Member& m : members()) {
        const int special = specialWithFile(m.file);
        ASSERT_GT(special, 0) << m.file;
        const SpecialRecord sp = getSpecialData(special);
        for (const Side& side : sides) {
            const std::string what = std::to_string(m.file) + " " + to_string(side.type);
            const int atb = ownAtbFor(sp);
            CellField f(side, atb);
            // The lowest value for each draw makes the random members predictable; the table is
            // written for these draws.
            f.h.view->services().scriptDraw = [](long long lo, long long) { return lo; };
            const SpecialRunRecord r = f.h.run(special, *f.user, 7000, 300);
            ASSERT_TRUE(r.found) << what;
            EXPECT_EQ(r.doneCalls, 1) << what;
            ASSERT_TRUE(r.doneAtMs) << what;
            EXPECT_NEAR(*r.doneAtMs, m.doneMs, kTolMs) << what;

            // The expected strikes: the cells on the board that the user does not cover.
            std::vector<std::pair<BattleScreen::Offset, double>> want;
            const int s = m.turned ? static_cast<int>(side.d) : 1;
            for (const Step& step : m.steps)
                for (const BattleScreen::Offset& o : step.cells) {
                    // Member 11 used by an enemy at (3, 5) takes (0, -4) to column 3, row 9, which
                    // is on the board and counts. A cell off the board or under the user's own
                    // body is expected to give no strike.
                    const int col = f.home.col + o.x * s, row = f.home.row + o.y * s;
                    if (!f.h.view->cell(col, row) || f.ownCell(col, row)) continue;
                    want.push_back({{o.x * s, o.y * s}, step.atMs});
                }
            const std::vector<Seen> got = f.strikes(r);
            ASSERT_EQ(got.size(), want.size()) << what;
            const double amount = m.kind == Kind::Plain ? kAttack : kAttack * sp.power;
            const int wantAtb = m.kind == Kind::Special ? sp.atb : m.kind == Kind::Fire ? 1 : atb;
            for (std::size_t i = 0; i < got.size(); ++i) {
                const std::string at = what + " strike " + std::to_string(i);
                EXPECT_EQ(got[i].dx, want[i].first.x) << at;
                EXPECT_EQ(got[i].dy, want[i].first.y) << at;
                EXPECT_NEAR(got[i].atMs, want[i].second, kTolMs) << at;
                EXPECT_DOUBLE_EQ(got[i].amount, amount) << at;
                EXPECT_EQ(got[i].atb, wantAtb) << at;
                EXPECT_EQ(got[i].mode, "avoid") << at;
            }
        }
    }
}

TEST(CellSpecials, AnEnemyTurnsThePatternAndTheSymmetricOnesStrikeTheSameCells) {
    // Member 11 from an enemy, the cells below it; 14, 19 and 21 alike for both sides.
    const auto cellsOf = [](int file, const Side& side) {
        CellField f(side, 0);
        f.h.view->services().scriptDraw = [](long long lo, long long) { return lo; };
        std::vector<std::pair<int, int>> out;
        for (const Seen& s : f.strikes(f.h.run(specialWithFile(file), *f.user, 7000, 300)))
            out.push_back({s.dx, s.dy});
        return out;
    };
    const Side party{UnitType::player, 1}, enemy{UnitType::enemy, -1};
    // Both signs flip while the order stays: (-1, -3) comes second in the table and (1, 3) comes
    // second here.
    EXPECT_EQ(cellsOf(11, enemy),
              (std::vector<std::pair<int, int>>{{0, 4}, {1, 3}, {0, 3}, {-1, 3}, {0, 2}}));
    for (int file : {14, 19, 21}) EXPECT_EQ(cellsOf(file, party), cellsOf(file, enemy)) << file;
}

// Where the members' effects stand: N px ahead is the user's y minus N x d, for both sides.
TEST(CellSpecials, EffectsStandAheadOfTheUserOnItsOwnSide) {
    struct Placed {
        int file;
        int frames;                 // of the frame animation; 0: a still image
        // Receives d so that a shift up the screen, the same for both sides, can be written as a
        // term in d. For member 49, 100 + 100 x d is 200 px for the party and 0 for an enemy,
        // which puts the effect level with the enemy's own y.
        double (*ahead)(double d);  // px ahead of the user where it ends up
        double scale = 0;           // of the sprite, when others stand beside it
        double asideX = 0;          // px it may land beside the user's x
    };
    const Placed cases[] = {
        {13, 12, [](double) { return 100.0; }},
        {37, 11, [](double) { return 100.0; }},
        {70, 5, [](double) { return 100.0; }},
        {80, 6, [](double) { return 100.0; }},
        {49, 6, [](double d) { return 100 + 100 * d; }},
        // 150 px ahead and 70 px further up the screen.
        {11, 6, [](double d) { return 150 + 70 * d; }},
        {42, 4, [](double d) { return 100 + 20 * d; }, 1},  // the middle tornado
        {46, 5, [](double d) { return 100 + 20 * d; }},
        {66, 4, [](double d) { return 100 + 75 * d; }},
        {66, 0, [](double d) { return 100 - 25 * d; }, 0.75, 20},  // where the leaves land
    };
    for (const Placed& c : cases) {
        for (const Side side : {Side{UnitType::player, 1}, Side{UnitType::enemy, -1}}) {
            const std::string what = std::to_string(c.file) + " " + std::to_string(c.frames) + " " +
                                     to_string(side.type);
            CellField f(side, 0);
            const double y0 = f.user->y;
            const SpecialRunRecord r = f.h.run(specialWithFile(c.file), *f.user, 7000, 300);
            int seen = 0;
            for (const auto& sprite : r.sprites) {
                const auto anim = std::dynamic_pointer_cast<FrameAnim>(sprite);
                const bool kind = c.frames == 0 ? sprite->kind() == platform::DisplayKind::Image
                                                : anim && anim->maxFrame == c.frames;
                // A mirrored sprite has a negative xScale, so its size is compared without the
                // sign. A scale of 0 in the case means no filter.
                if (!kind || (c.scale != 0 && std::abs(sprite->xScale) != c.scale)) continue;
                ++seen;
                EXPECT_NEAR(sprite->x, f.user->x, c.asideX + 1e-9) << what;
                EXPECT_NEAR(sprite->y, y0 - c.ahead(side.d) * side.d, 2) << what;
            }
            // Without this, a filter that matches no sprite would pass unnoticed.
            EXPECT_GT(seen, 0) << what;
        }
    }
}

// A party user at column 3 row 6 with the opponents of the case only.
struct SmallField {
    SpecialHarness h;
    UnitPtr user;
    explicit SmallField(UnitType type = UnitType::player, int col = 3, int row = 6) {
        user = h.unit(type, 1, col, row, 1000, kAttack);
    }
    SpecialRunRecord run(int file, double limitMs = 6000,
                         const std::function<void(double)>& atFrame = nullptr) {
        return h.run(specialWithFile(file), *user, limitMs, 300, atFrame);
    }
    static int hitsOn(const SpecialRunRecord& r, const UnitPtr& u) {
        int n = 0;
        for (const SpecialOp& op : r.of("damage")) n += op.target == u;
        return n;
    }
};

TEST(CellSpecials, RepeatedBlowsFallOnlyOnAnOccupantStillAlive) {
    struct Case {
        const char* what;
        int file;
        BattleScreen::Offset cell;  // as the party user strikes it
        double hp;
        int hits;
    };
    const Case cases[] = {
        {"16, a survivor: twice", 16, {0, -1}, 1e6, 2},
        {"16, felled by the first blow: once", 16, {0, -1}, 1, 1},
        {"83, a survivor: fifteen times", 83, {1, -1}, 1e6, 15},
        {"83, felled by the first spark: once", 83, {1, -1}, 1, 1},
        {"84, a survivor: twice", 84, {-1, 0}, 1e6, 2},
        {"72, the crossing cell: twice", 72, {0, -2}, 1e6, 2},
    };
    for (const Case& c : cases) {
        SmallField f;
        // The offsets count from the user at (3, 6). With 1 hit point the foe falls at the first
        // blow, and the strikes still due on its cell, even those of the same spark, must not be
        // recorded.
        UnitPtr foe = f.h.enemy(2, 3 + c.cell.x, 6 + c.cell.y, c.hp);
        const SpecialRunRecord r = f.run(c.file);
        EXPECT_EQ(SmallField::hitsOn(r, foe), c.hits) << c.what;
        EXPECT_EQ(r.doneCalls, 1) << c.what;
    }
}

TEST(CellSpecials, TheVictimIsTheOccupantWhenTheStrikeComesNotAtTheStart) {
    // Member 13 strikes at the end of its animation (650 ms): one enemy leaves the block
    // ahead at 300 ms and another steps into it.
    SmallField f;
    UnitPtr leaving = f.h.enemy(2, 2, 5);
    UnitPtr coming;
    const SpecialRunRecord r = f.run(13, 3000, [&](double t) {
        // Acts once, on the first frame from 300 ms on. The leaver stood at (2, 5) and the
        // newcomer takes (4, 5), both inside the block of columns 2 to 4 and rows 3 to 5.
        if (t < 300 || coming) return;
        f.h.view->removeFromField(leaving, "test");
        coming = f.h.enemy(3, 4, 5);
    });
    EXPECT_EQ(SmallField::hitsOn(r, leaving), 0);
    ASSERT_TRUE(coming);
    EXPECT_EQ(SmallField::hitsOn(r, coming), 1);
}

TEST(CellSpecials, TheRockPushesOnlyMovableSurvivorsAndSkipsOneSlidingAway) {
    // Party user at (3, 6): the rock's cells are (2, 4), (3, 3), (4, 4), (3, 5), (3, 4).
    {
        SmallField f;
        UnitPtr block = f.h.block(1, 2, 4);
        block->hp = block->maxhp = 100;  // survives its blow
        UnitPtr boss = f.h.boss(4, 3);   // covers (4, 4)
        // Struck fourth and then pushed to the cell that is struck fifth, so a second hit would
        // show if sliding units were not skipped.
        UnitPtr foe = f.h.enemy(2, 3, 5, 1e6);
        // Its only free neighbour is (3, 4), struck after it in the list.
        for (auto [col, row] : {std::pair{2, 5}, {4, 5}, {2, 6}, {4, 6}, {2, 7}, {3, 7}, {4, 7}})
            f.h.enemy(10 + col * 10 + row, col, row, 1e6);
        const SpecialRunRecord r = f.run(27);
        EXPECT_EQ(SmallField::hitsOn(r, block), 1);
        EXPECT_EQ(f.h.where(block), (CellPos{2, 4})) << "a block is never pushed";
        EXPECT_EQ(SmallField::hitsOn(r, boss), 1);
        EXPECT_EQ(f.h.view->cellOf(*boss), (CellPos{4, 3})) << "a boss is never moved";
        EXPECT_EQ(SmallField::hitsOn(r, foe), 1) << "not struck again while it slides";
        EXPECT_EQ(f.h.where(foe), (CellPos{3, 4}));
    }
    {
        // An enemy user at (3, 3): (0, -1) turned is (3, 4), (0, -2) is (3, 5).
        SmallField f(UnitType::enemy, 3, 3);
        // One hit point here and 1e6 behind it: the same rock fells the first and pushes the
        // second.
        UnitPtr fallen = f.h.party(2, 3, 4, 1);
        UnitPtr standing = f.h.party(3, 3, 5, 1e6);
        const SpecialRunRecord r = f.run(27);
        EXPECT_EQ(SmallField::hitsOn(r, fallen), 1);
        EXPECT_LE(fallen->hp, 0);
        EXPECT_EQ(f.h.where(fallen), (CellPos{3, 4})) << "a fallen unit is not pushed";
        EXPECT_EQ(SmallField::hitsOn(r, standing), 1);
        // Which neighbour it goes to isn't fixed, as no draw is scripted; it just has to have
        // left.
        EXPECT_NE(f.h.where(standing), (CellPos{3, 5})) << "a survivor is pushed aside";
    }
}

TEST(CellSpecials, TheMovingMembersGiveTheUserBackBeforeDone) {
    for (int file : {14, 19, 51}) {
        SmallField f;
        UnitPtr foe = f.h.enemy(2, 5, 4, 1e6);  // row two ahead, two columns aside
        const double x = f.user->x, y = f.user->y;
        bool away = false;
        // The user as each frame left it, by the time since the call.
        std::map<double, std::array<double, 4>> states;
        const SpecialRunRecord r = f.run(file, 7000, [&](double t) {
            away = away || f.user->x != x || f.user->y != y || f.user->rotation != 0 ||
                   f.user->alpha != 1;
            states[t] = {f.user->x, f.user->y, f.user->rotation, f.user->alpha};
        });
        const std::string what = std::to_string(file);
        EXPECT_TRUE(away) << what << ": the user moved, turned or faded meanwhile";
        ASSERT_TRUE(r.doneAtMs) << what;
        // The first recorded frame at or after completion. The four values are compared without
        // tolerance, so the user has to be put back exactly and not nearly.
        const auto atDone = states.lower_bound(*r.doneAtMs);
        ASSERT_NE(atDone, states.end()) << what;
        EXPECT_EQ(atDone->second, (std::array<double, 4>{x, y, 0, 1})) << what;
        EXPECT_EQ(r.doneCalls, 1) << what;
        if (file == 51) {
            EXPECT_EQ(SmallField::hitsOn(r, foe), 1) << "struck from home";
        }
    }
}

TEST(CellSpecials, AUserRemovedMidwayGetsDoneOnceOnTheNextFrameAndDealsNoMore) {
    // The spark counter, the end of the last animation, and a delay of the whole length.
    for (int file : {83, 13, 42}) {
        SmallField f(UnitType::enemy, 3, 3);
        f.h.party(2, 3, 4, 1e6);
        double removedAt = 0;
        const SpecialRunRecord r = f.run(file, 4000, [&](double t) {
            // 150 ms comes before the first strike of all three, which the table puts at 200, 650
            // and 600 ms, so the removal has to stop the strikes before they begin.
            if (t >= 150 && removedAt == 0 && f.user->exists()) {
                removedAt = t;
                f.h.view->removeFromField(f.user, "test");
            }
        });
        const std::string what = std::to_string(file);
        EXPECT_EQ(r.doneCalls, 1) << what;
        ASSERT_TRUE(r.doneAtMs) << what;
        // 20 ms is one frame with a little room, far from the 600, 650 and 1200 ms of an
        // undisturbed run.
        EXPECT_LE(*r.doneAtMs, removedAt + 20) << what;
        for (const SpecialOp& op : r.of("damage")) EXPECT_LT(op.atMs, removedAt) << what;
    }
}

TEST(CellSpecials, TheSameSeedGivesTheSameDrawsAndAnotherKeepsTheCounts) {
    const auto record = [](int file, std::uint64_t seed) {
        CellField f({UnitType::player, 1}, 0, seed);
        std::vector<std::pair<int, int>> cells;
        std::vector<double> times;
        for (const Seen& s : f.strikes(f.h.run(specialWithFile(file), *f.user, 7000, 300))) {
            cells.push_back({s.dx, s.dy});
            times.push_back(s.atMs);
        }
        return std::pair{cells, times};
    };
    for (int file : {19, 21}) {
        const auto a = record(file, 7), b = record(file, 7), c = record(file, 8);
        EXPECT_EQ(a, b) << file;
        // Another seed changes which cells are struck or when, but not the number of strikes.
        EXPECT_EQ(a.first.size(), c.first.size()) << file;
        EXPECT_NE(a, c) << file;
    }
}

}  // namespace
}  // namespace game::testing
