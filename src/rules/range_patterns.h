#pragma once

// Reading range texts into the cells a unit reaches and the coloured squares that show them,
// for the battle and the unit status card.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_registry.h"
#include "core/unit_type.h"
#include "platform/types.h"

namespace game {

class LocalFiles;

// Every cell of the block around a unit, reached or not: x from -5 (left) to 5, y from -4
// (toward the player's enemies) to 4. Cells outside the block read as not reached.
class RangeCells {
  public:
    static constexpr int kMinX = -5;
    static constexpr int kMaxX = 5;
    static constexpr int kMinY = -4;
    static constexpr int kMaxY = 4;

    static bool inBlock(int x, int y) {
        return x >= kMinX && x <= kMaxX && y >= kMinY && y <= kMaxY;
    }
    bool at(int x, int y) const;
    // Ignored outside the block.
    void set(int x, int y, bool reached);
    int reachedCount() const;
    bool operator==(const RangeCells&) const = default;

  private:
    static constexpr int kWidth = kMaxX - kMinX + 1;
    static constexpr int kHeight = kMaxY - kMinY + 1;
    std::array<bool, kWidth * kHeight> cells_{};
};

// Which of a unit's ranges an overlay shows; each has its own colour.
enum class RangeOverlayKind { Attack, Skill1, Skill2, Special };

// Skill slot 1 and 2 have their own colour; any other slot (a special, a boss's third and fourth
// skill) takes the special's.
RangeOverlayKind skillSlotOverlay(int slot);
platform::Color rangeOverlayColour(RangeOverlayKind kind);

// Side of one overlay square in stage points; the square of cell (dx, dy) is centred at
// (kRangeSquareSize x dx, kRangeSquareSize x dy) from the centre of the unit's cell.
inline constexpr double kRangeSquareSize = 51;

struct RangeSquare {
    int dx = 0;
    int dy = 0;
    RangeOverlayKind kind = RangeOverlayKind::Attack;
    bool operator==(const RangeSquare&) const = default;
};

// What a builder gives: the cell map, and the squares of the overlay in reading order. No overlay
// means the caller adds none (a skill range of 0); an overlay without squares draws nothing.
struct RangeBuild {
    RangeCells cells;
    std::optional<std::vector<RangeSquare>> overlay;
};

// Reads a pattern as the unit of `kind` sees it: player from the first character, every other
// kind from the last, which turns the pattern half a turn about the unit's cell. Characters that
// would land outside the block are passed over.
RangeBuild readRangePattern(std::string_view pattern, UnitType kind, RangeOverlayKind overlay);

// Nine lines of eleven characters joined by single line breaks, none after the last, and the
// unit's own cell (line 5, column 6) not marked reached. Only such a text reads the same turned.
bool isCompleteRangePattern(std::string_view pattern);

// The attack range of `attackNo`: the pattern of "data.bossattack." + number for kind boss,
// else of "data.attack." + number. A number without its module reaches nothing (the registry
// logs it).
RangeBuild makeRange(const ScriptRegistry& scripts, UnitType kind, int attackNo);

// The skill and special range texts of the resource folder, "data/skillrange/<n>.txt". A file
// that is missing or malformed is logged once for each number by the object that read it.
class SkillRangeFiles {
  public:
    explicit SkillRangeFiles(LocalFiles& files) : files_(files) {}

    static std::string path(int rangeNo);
    // The text, or nothing when the file is missing or malformed.
    std::optional<std::string> pattern(int rangeNo);

  private:
    void report(int rangeNo, std::string_view why);

    LocalFiles& files_;
    std::set<int> reported_;
};

// The range of a skill in `slot` or of a special (slot 3). Range 0 still gives the cells of its
// file but no overlay. A missing or malformed file reaches nothing and draws an empty overlay.
RangeBuild makeSkillRange(SkillRangeFiles& files, UnitType kind, int rangeNo, int slot);

// The four ranges a status card or a battle unit shows: the attack range, the ranges of the
// skills in slots 1 and 2 and the special's. A skill or special of range 0, or a slot holding 0,
// has no overlay.
struct UnitRanges {
    RangeBuild attack;
    RangeBuild skill1;
    RangeBuild skill2;
    RangeBuild special;
};
UnitRanges makeUnitRanges(const ScriptRegistry& scripts, SkillRangeFiles& files, UnitType kind,
                          int attackNo, int skill1, int skill2, int special);

// The overlays a holder shows one after another for 500 ms each: attack, then skill 1, skill 2
// and special where they exist, then attack again. Gives the one to show after `shown`.
inline constexpr double kRangeCycleStepMs = 500;
RangeOverlayKind nextRangeOverlay(RangeOverlayKind shown, bool hasSkill1, bool hasSkill2,
                                  bool hasSpecial);

// The status card's small grid under the overlays: 9 x 7 squares centred on the card's range
// spot, the unit's cell in the middle (column 5, row 4, counted from 1). The overlays are laid
// over it scaled by kMiniGridScale, so that one overlay square covers one grid square.
inline constexpr int kMiniGridColumns = 9;
inline constexpr int kMiniGridRows = 7;
inline constexpr double kMiniGridSquareSize = 9.078;
inline constexpr double kMiniGridScale = 0.178;

struct MiniGridSquare {
    int column = 0;  // from 1, left to right
    int row = 0;     // from 1, top to bottom
    double x = 0;    // centre, from the range spot
    double y = 0;
    platform::Color colour;
};

std::vector<MiniGridSquare> miniGridBackground();

}  // namespace game
