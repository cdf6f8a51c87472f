/*
 * Checks how range patterns become reached cells and overlay squares, first from texts built here,
 * then from the script modules and the skill range files. Cells are offsets from the unit, with
 * negative y ahead of a party unit, and results are gathered into sets so that comparisons ignore
 * drawing order. Enemies read a pattern turned by half a turn, which is why expected cells come in
 * ahead and behind pairs. Tests that need their own files write them to a temporary resource
 * folder before the reader asks for them. The last tests cover overlay colours, the cycle's order
 * and the mini grid's background.
 */
#include "rules/range_patterns.h"

#include <gtest/gtest.h>

#include <compare>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/game_fixture.h"
#include "core/local_files.h"
#include "platform/files.h"
#include "platform/log.h"
#include "rules/script_catalogue.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "support/temp_dir.h"

namespace game {
namespace {

struct Cell {
    int x;
    int y;
    // The generated ordering lets std::set hold cells, and the equality that comes with it lets
    // whole sets be compared.
    auto operator<=>(const Cell&) const = default;
};
using Cells = std::set<Cell>;

// Asks about each cell within the limits of RangeCells, so a stray reached cell shows up as well
// as a lacking one.
Cells reached(const RangeCells& cells) {
    Cells out;
    for (int y = RangeCells::kMinY; y <= RangeCells::kMaxY; ++y) {
        for (int x = RangeCells::kMinX; x <= RangeCells::kMaxX; ++x) {
            if (cells.at(x, y)) out.insert({x, y});
        }
    }
    return out;
}

// An absent overlay and an empty one both give an empty set here. Tests that care about the
// difference check build.overlay themselves.
Cells squaresOf(const RangeBuild& build) {
    Cells out;
    if (build.overlay) {
        for (const RangeSquare& s : *build.overlay) out.insert({s.dx, s.dy});
    }
    return out;
}

// Half a turn negates both offsets: (-1, -1) becomes (1, 1), so the row ahead becomes the row
// behind.
Cells turned(const Cells& cells) {
    Cells out;
    for (const Cell& c : cells) out.insert({-c.x, -c.y});
    return out;
}

// A pattern from the cells a party unit reaches.
std::string patternOf(const Cells& cells) {
    std::string text;
    // Builds nine lines of eleven characters. With the line break a line takes 12, so cell (x, y)
    // sits at offset (y + 4) * 12 + x + 5.
    for (int y = -4; y <= 4; ++y) {
        // The break goes before each line but the first. One after the last line would make the
        // pattern incomplete.
        if (y > -4) text += '\n';
        for (int x = -5; x <= 5; ++x) {
            text += (x == 0 && y == 0) ? '.' : (cells.count({x, y}) ? '1' : '0');
        }
    }
    return text;
}

using testing::LogCapture;

const Cells kRowAhead{{-1, -1}, {0, -1}, {1, -1}};
const Cells kRowBehind{{-1, 1}, {0, 1}, {1, 1}};

TEST(RangePatternRead, PartyUnitsReadForwardOthersHalfATurn) {
    const std::string pattern = patternOf(kRowAhead);
    struct Case {
        UnitType kind;
        Cells expected;
    };
    // The row ahead is not its own half turn, so a reader that forgot to turn it for enemies or
    // bosses would fail here.
    for (const Case& c : {Case{UnitType::player, kRowAhead}, Case{UnitType::enemy, kRowBehind},
                          Case{UnitType::boss, kRowBehind}}) {
        const RangeBuild build = readRangePattern(pattern, c.kind, RangeOverlayKind::Skill2);
        EXPECT_EQ(reached(build.cells), c.expected) << c.kind;
        EXPECT_FALSE(build.cells.at(0, 0)) << c.kind;
        ASSERT_TRUE(build.overlay);
        EXPECT_EQ(squaresOf(build), c.expected) << c.kind;
        for (const RangeSquare& s : *build.overlay) EXPECT_EQ(s.kind, RangeOverlayKind::Skill2);
    }
}

TEST(RangePatternRead, CompleteFormOnly) {
    const std::string good = patternOf(kRowAhead);
    std::string ownCellReached = good;
    // The unit's own cell is on the fifth line, sixth character: 4 * 12 + 5 = 53. It must hold a
    // dot.
    ownCellReached[4 * 12 + 5] = '1';
    std::string shortLine = good;
    // Removes the first character of the third line, which leaves ten.
    shortLine.erase(2 * 12, 1);
    struct Case {
        std::string name;
        std::string text;
        bool complete;
    };
    // Each bad text departs from the good one in a single way. Eight lines are 8 * 12 - 1 = 95
    // characters, without the closing break. The CR case replaces the first line break, so the
    // length stays right and only the character is wrong.
    const std::vector<Case> cases{
        {"good", good, true},
        {"trailing line break", good + "\n", false},
        {"eight lines", good.substr(0, 8 * 12 - 1), false},
        {"line of ten", shortLine, false},
        {"line of twelve", good.substr(0, 11) + "0" + good.substr(11), false},
        {"CR left in", good.substr(0, 11) + "\r" + good.substr(12), false},
        {"own cell reached", ownCellReached, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isCompleteRangePattern(c.text), c.complete) << c.name;
}

TEST(MakeRange, AttackAndBossModules) {
    const ScriptRegistry scripts = makeScriptRegistry();
    struct Case {
        UnitType kind;
        int no;
        Cells expected;
    };
    // These four diagonal cells are their own half turn, so player and enemy expect the same set.
    const Cells shot130{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const std::vector<Case> cases{
        {UnitType::player, 1, kRowAhead},
        {UnitType::enemy, 1, kRowBehind},
        // The short third line reaches nothing, so both readings agree.
        {UnitType::player, 130, shot130},
        {UnitType::enemy, 130, shot130},
        {UnitType::player, 0, {}},
        {UnitType::player, 4321, {}},  // no such attack module
    };
    for (const Case& c : cases) {
        const RangeBuild build = makeRange(scripts, c.kind, c.no);
        EXPECT_EQ(reached(build.cells), c.expected) << c.kind << " " << c.no;
        EXPECT_EQ(squaresOf(build), c.expected) << c.kind << " " << c.no;
        // Even number 0 and a number without a module give an overlay; it just has no squares.
        ASSERT_TRUE(build.overlay);
        for (const RangeSquare& s : *build.overlay) EXPECT_EQ(s.kind, RangeOverlayKind::Attack);
    }

    // A boss reads the boss module: everything but its 2 x 2 body, turned to its right and up.
    const RangeBuild boss = makeRange(scripts, UnitType::boss, 1);
    // The field is 11 by 9, and the four body cells are left out: 99 - 4 = 95.
    EXPECT_EQ(boss.cells.reachedCount(), 11 * 9 - 4);
    for (const Cell body : {Cell{0, 0}, Cell{1, 0}, Cell{0, -1}, Cell{1, -1}}) {
        EXPECT_FALSE(boss.cells.at(body.x, body.y)) << body.x << "," << body.y;
    }
    // The body grows to the right, so the cell to the left of the origin belongs to the reach.
    EXPECT_TRUE(boss.cells.at(-1, 0));
}

TEST(MakeRange, EveryAttackModuleTurnsForEnemies) {
    const ScriptRegistry scripts = makeScriptRegistry();
    // Compares the enemy's reading with the turned player's for the whole table, so a new module
    // is covered without a new case.
    for (const NumberedRange& entry : attackRangeTable()) {
        const Cells player = reached(makeRange(scripts, UnitType::player, entry.no).cells);
        EXPECT_EQ(reached(makeRange(scripts, UnitType::enemy, entry.no).cells), turned(player))
            << entry.no;
    }
}

// Gives each test its own empty resource folder and a reader on top of it. A range file has to be
// put there before it is first asked for.
class SkillRangeFilesTest : public ::testing::Test {
  protected:
    void put(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir_.path() / "res/data/skillrange");
        // Binary mode keeps line ends as given, which the CR LF case relies on. The temporary
        // stream closes at the end of the statement, so the file is complete before it is read.
        std::ofstream(dir_.path() / "res/data/skillrange" / name, std::ios::binary) << text;
    }

    // The order of these three members matters: files_ is built from this folder and local_ from
    // files_, and they are destroyed in reverse.
    testsupport::TempDir dir_{"skillrange"};
    platform::Files files_{dir_ / "res", dir_ / "doc", dir_ / "tmp"};
    LocalFiles local_{files_, false};
};

TEST_F(SkillRangeFilesTest, SlotsColoursAndRangeZero) {
    const Cells ring{{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // Range 0 gets a reached cell on purpose, so that the check at the end can tell kept cells
    // from a dropped overlay.
    put("0.txt", patternOf({{0, -1}}));
    put("3.txt", patternOf(kRowAhead));
    // Windows line ends read the same.
    std::string crlf;
    for (char c : patternOf(ring)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    put("4.txt", crlf);
    SkillRangeFiles texts(local_);

    struct Case {
        UnitType kind;
        int rangeNo;
        int slot;
        Cells expected;
        RangeOverlayKind overlay;
    };
    // The slot chooses only the overlay's kind: 1 is Skill1, 2 is Skill2, and 3, 4 and 7 all give
    // Special. The cells depend on the range and the unit's kind.
    const std::vector<Case> cases{
        {UnitType::player, 3, 1, kRowAhead, RangeOverlayKind::Skill1},
        {UnitType::player, 3, 2, kRowAhead, RangeOverlayKind::Skill2},
        {UnitType::player, 3, 3, kRowAhead, RangeOverlayKind::Special},
        {UnitType::boss, 3, 4, kRowBehind, RangeOverlayKind::Special},
        {UnitType::enemy, 3, 7, kRowBehind, RangeOverlayKind::Special},
        {UnitType::player, 4, 1, ring, RangeOverlayKind::Skill1},
    };
    for (const Case& c : cases) {
        const RangeBuild build = makeSkillRange(texts, c.kind, c.rangeNo, c.slot);
        EXPECT_EQ(reached(build.cells), c.expected) << c.kind << " " << c.rangeNo;
        ASSERT_TRUE(build.overlay);
        EXPECT_EQ(squaresOf(build), c.expected);
        for (const RangeSquare& s : *build.overlay) EXPECT_EQ(s.kind, c.overlay);
    }

    // Range 0 keeps its cells but gives no overlay to add.
    const RangeBuild none = makeSkillRange(texts, UnitType::player, 0, 1);
    EXPECT_EQ(reached(none.cells), (Cells{{0, -1}}));
    EXPECT_FALSE(none.overlay);
}

TEST_F(SkillRangeFilesTest, MissingOrMalformedDrawsNothingLoggedOncePerReader) {
    // The extra line break makes this file malformed, while range 9 has no file at all. Both must
    // end the same way.
    put("7.txt", patternOf(kRowAhead) + "\n");
    LogCapture log;
    SkillRangeFiles texts(local_);
    // Asking twice for each range shows that the second request adds no log line.
    for (int rangeNo : {7, 9, 7, 9}) {
        const RangeBuild build = makeSkillRange(texts, UnitType::enemy, rangeNo, 1);
        EXPECT_EQ(build.cells.reachedCount(), 0) << rangeNo;
        ASSERT_TRUE(build.overlay);
        EXPECT_TRUE(build.overlay->empty());
    }
    // A missing file for range 0 gives neither cells nor an overlay.
    const RangeBuild zero = makeSkillRange(texts, UnitType::player, 0, 3);
    EXPECT_EQ(zero.cells.reachedCount(), 0);
    EXPECT_FALSE(zero.overlay);
    // One line each for ranges 7, 9 and 0, out of five requests.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("data/skillrange/7.txt"), std::string::npos);
    EXPECT_NE(log.lines[1].find("data/skillrange/9.txt"), std::string::npos);

    // What has been logged is remembered by the reader, so a new one reports range 9 again and
    // brings the count to four.
    SkillRangeFiles another(local_);
    EXPECT_FALSE(another.pattern(9));
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(SkillRangeContent, EveryNamedRangeHasACompleteFile) {
    // Range 0 is put in by hand, so its file is required whether or not a record names it.
    std::set<int> named{0};
    for (int id = 1; id <= 177; ++id) named.insert(getSkillData(id).record.range);
    {
        // Ids without a record are logged; the check only wants the ranges.
        LogCapture quiet;
        for (int id = 0; id <= 120; ++id) named.insert(getSpecialData(id).range);
    }
    // Guards the gathering itself. If the records gave no ranges, the loop below would check range
    // 0 alone and still pass.
    EXPECT_TRUE(named.count(28));
    EXPECT_TRUE(named.count(54));

    // Reads the project's own resources. The other two folders do not exist, so nothing found
    // there can stand in for a resource.
    platform::Files files(std::filesystem::path(TEST_SOURCE_DIR) / "res", "/nonexistent",
                          "/nonexistent");
    LocalFiles local(files, false);
    SkillRangeFiles texts(local);
    for (int rangeNo : named) EXPECT_TRUE(texts.pattern(rangeNo)) << SkillRangeFiles::path(rangeNo);
    // The check in the other direction: files in the folder must be complete even when no record
    // names their range.
    const auto listed = files.list("data/skillrange", platform::BaseDir::Resource);
    ASSERT_TRUE(listed);
    for (const std::string& name : *listed) {
        const auto text = files.read("data/skillrange/" + name, platform::BaseDir::Resource);
        EXPECT_TRUE(text && isCompleteRangePattern(*text)) << name;
    }

    // Ranges whose rules name their cells.
    const auto count = [&](int rangeNo) {
        return makeSkillRange(texts, UnitType::player, rangeNo, 1).cells.reachedCount();
    };
    EXPECT_EQ(count(0), 0);
    EXPECT_EQ(count(30), 11 * 9 - 1);  // the whole field
    const Cells around{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    EXPECT_EQ(reached(makeSkillRange(texts, UnitType::player, 4, 1).cells), around);
    // Slot 3 changes the overlay's kind but not the cells, so the eight neighbours are expected
    // again.
    EXPECT_EQ(reached(makeSkillRange(texts, UnitType::player, 32, 3).cells), around);
}

TEST(SkillRangeContent, UnitRangesOfACard) {
    platform::Files files(std::filesystem::path(TEST_SOURCE_DIR) / "res", "/nonexistent",
                          "/nonexistent");
    LocalFiles local(files, false);
    SkillRangeFiles texts(local);
    const ScriptRegistry scripts = makeScriptRegistry();
    // Attack 4; skill 160 has no range; skill 42 has range 2; special 60 has range 31.
    const UnitRanges ranges = makeUnitRanges(scripts, texts, UnitType::player, 4, 160, 42, 60);
    EXPECT_EQ(reached(ranges.attack.cells), reached(makeRange(scripts, UnitType::player, 4).cells));
    EXPECT_FALSE(ranges.skill1.overlay);
    ASSERT_TRUE(ranges.skill2.overlay);
    EXPECT_EQ(reached(ranges.skill2.cells),
              reached(makeSkillRange(texts, UnitType::player, 2, 2).cells));
    EXPECT_EQ(ranges.skill2.overlay->front().kind, RangeOverlayKind::Skill2);
    ASSERT_TRUE(ranges.special.overlay);
    EXPECT_EQ(ranges.special.overlay->size(), 9u);
    EXPECT_EQ(ranges.special.overlay->front().kind, RangeOverlayKind::Special);
    // A locked skill and special (0) give no overlay either.
    const UnitRanges locked = makeUnitRanges(scripts, texts, UnitType::enemy, 4, 0, 0, 0);
    EXPECT_FALSE(locked.skill1.overlay);
    EXPECT_FALSE(locked.skill2.overlay);
    EXPECT_FALSE(locked.special.overlay);
    // The enemy's attack is the player's turned by half, so the unit kind reaches the attack part
    // of the bundle too.
    EXPECT_EQ(reached(locked.attack.cells), turned(reached(ranges.attack.cells)));
}

TEST(RangeOverlay, ColoursAndCycleOrder) {
    EXPECT_EQ(rangeOverlayColour(RangeOverlayKind::Attack), (platform::Color{255, 0, 0, 100}));
    EXPECT_EQ(rangeOverlayColour(RangeOverlayKind::Skill1), (platform::Color{0, 0, 255, 100}));
    EXPECT_EQ(rangeOverlayColour(RangeOverlayKind::Skill2), (platform::Color{0, 255, 0, 100}));
    EXPECT_EQ(rangeOverlayColour(RangeOverlayKind::Special), (platform::Color{255, 150, 0, 150}));

    using K = RangeOverlayKind;
    struct Case {
        K shown;
        bool s1, s2, sp;
        K next;
    };
    // The flags tell which of the three extra overlays exist. Absent ones are skipped and the end
    // wraps to Attack, which needs no flag: with Skill2 alone the cycle runs Attack, Skill2,
    // Attack.
    const std::vector<Case> cases{
        {K::Attack, true, true, true, K::Skill1},    {K::Skill1, true, true, true, K::Skill2},
        {K::Skill2, true, true, true, K::Special},   {K::Special, true, true, true, K::Attack},
        {K::Attack, false, true, false, K::Skill2},  {K::Skill2, false, true, false, K::Attack},
        {K::Attack, false, false, true, K::Special}, {K::Attack, false, false, false, K::Attack},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextRangeOverlay(c.shown, c.s1, c.s2, c.sp), c.next)
            << static_cast<int>(c.shown) << c.s1 << c.s2 << c.sp;
    }
}

TEST(RangeOverlay, MiniGridBackground) {
    const auto squares = miniGridBackground();
    ASSERT_EQ(squares.size(), 63u);
    int grey = 0;
    for (const MiniGridSquare& s : squares) {
        // Positions are measured from the square at column 5, row 4, which therefore lies at 0, 0.
        EXPECT_DOUBLE_EQ(s.x, (s.column - 5) * kMiniGridSquareSize);
        EXPECT_DOUBLE_EQ(s.y, (s.row - 4) * kMiniGridSquareSize);
        if (s.column == 5 && s.row == 4) {
            ++grey;
            EXPECT_EQ(s.colour, (platform::Color{150, 150, 150, 255}));
        } else {
            // An even sum of column and row gives 255, an odd one 245. The unit's square has the
            // odd sum 9 but is grey instead.
            const double shade = (s.column + s.row) % 2 == 0 ? 255 : 245;
            EXPECT_EQ(s.colour, (platform::Color{shade, shade, shade, 255}));
        }
    }
    // The loop would also pass if the unit's square were absent, so its presence is counted.
    EXPECT_EQ(grey, 1);
    // One overlay square, scaled, covers one grid square.
    EXPECT_NEAR(kRangeSquareSize * kMiniGridScale, kMiniGridSquareSize, 1e-9);
}

}  // namespace
}  // namespace game
