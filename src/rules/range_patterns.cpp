/*
 * Turns range texts into a map of reached cells and a list of coloured squares. Attack texts come
 * from the script registry and skill or special texts from resource files, and both end in
 * `readRangePattern`. `makeUnitRanges` gathers the four results for one unit. The last functions
 * choose the next overlay of the cycle and lay out the small background grid.
 */
#include "rules/range_patterns.h"
#include "rules/script_catalogue.h"

#include <algorithm>

#include "core/local_files.h"
#include "platform/log.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"

namespace game {

namespace {

constexpr int kPatternLines = 9;
constexpr int kPatternColumns = 11;
// Each line takes 12 characters with its break, so the offset is 4 * 12 + 5 = 53. That is the
// middle of the 107 characters of a complete text, which is why the own cell stays in place when
// the text is read backwards.
constexpr std::size_t kOwnCellOffset = 4 * (kPatternColumns + 1) + 5;  // line 5, column 6

const platform::Color kAttackColour{255, 0, 0, 100};
const platform::Color kSkill1Colour{0, 0, 255, 100};
const platform::Color kSkill2Colour{0, 255, 0, 100};
const platform::Color kSpecialColour{255, 150, 0, 150};

const platform::Color kGridCentre{150, 150, 150, 255};
const platform::Color kGridEven{255, 255, 255, 255};
const platform::Color kGridOdd{245, 245, 245, 255};

// Cells are stored row by row: (-5, -4) is 0, (0, 0) is 4 * 11 + 5 = 49 and (5, 4) is 98. Nothing
// is checked here, so callers must test `inBlock` first.
int cellOffset(int x, int y) {
    return (y - RangeCells::kMinY) * (RangeCells::kMaxX - RangeCells::kMinX + 1) +
           (x - RangeCells::kMinX);
}

// An overlay that is present but empty differs from none: the first still becomes a group on the
// holder, the second is left out.
RangeBuild emptyBuild(bool withOverlay) {
    RangeBuild build;
    if (withOverlay) build.overlay.emplace();
    return build;
}

}  // namespace

bool RangeCells::at(int x, int y) const {
    return inBlock(x, y) && cells_[static_cast<std::size_t>(cellOffset(x, y))];
}

void RangeCells::set(int x, int y, bool reached) {
    if (inBlock(x, y)) cells_[static_cast<std::size_t>(cellOffset(x, y))] = reached;
}

int RangeCells::reachedCount() const {
    return static_cast<int>(std::count(cells_.begin(), cells_.end(), true));
}

RangeOverlayKind skillSlotOverlay(int slot) {
    if (slot == 1) return RangeOverlayKind::Skill1;
    if (slot == 2) return RangeOverlayKind::Skill2;
    return RangeOverlayKind::Special;
}

platform::Color rangeOverlayColour(RangeOverlayKind kind) {
    switch (kind) {
        case RangeOverlayKind::Attack:
            return kAttackColour;
        case RangeOverlayKind::Skill1:
            return kSkill1Colour;
        case RangeOverlayKind::Skill2:
            return kSkill2Colour;
        case RangeOverlayKind::Special:
            break;
    }
    return kSpecialColour;
}

RangeBuild readRangePattern(std::string_view pattern, UnitType kind, RangeOverlayKind overlay) {
    RangeBuild build = emptyBuild(true);
    const bool forward = kind == UnitType::player;
    int x = RangeCells::kMinX;
    int y = RangeCells::kMinY;
    const std::size_t n = pattern.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = forward ? pattern[i] : pattern[n - 1 - i];
        // Breaks count in both directions. One after the last line would be met first when reading
        // backwards and push every row down by one.
        if (c == '\n') {
            x = RangeCells::kMinX;
            ++y;
            continue;
        }
        // A short line leaves the rest of its row unreached; it does not move the next line.
        if (RangeCells::inBlock(x, y)) {
            const bool reached = c == '1';
            build.cells.set(x, y, reached);
            if (reached) build.overlay->push_back({x, y, overlay});
        }
        // This also counts characters past the block's edge, so an overlong line loses its surplus
        // and the next break starts the new row correctly.
        ++x;
    }
    return build;
}

bool isCompleteRangePattern(std::string_view pattern) {
    constexpr std::size_t kLength = kPatternLines * (kPatternColumns + 1) - 1;
    if (pattern.size() != kLength) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Breaks belong at indexes 11, 23 and so on up to 95. Comparing both ways rejects a
        // missing break as well as one inside a line. Other characters are not checked, and any
        // but '1' reads as not reached.
        const bool lineEnd = (i + 1) % (kPatternColumns + 1) == 0;
        if ((pattern[i] == '\n') != lineEnd) return false;
    }
    return pattern[kOwnCellOffset] != '1';
}

RangeBuild makeRange(const ScriptRegistry& scripts, UnitType kind, int attackNo) {
    const std::string name =
        kind == UnitType::boss ? bossAttackModuleName(attackNo) : attackModuleName(attackNo);
    const ActionScript* script = scripts.find(name);
    // Both a missing module and a script without a range give an empty overlay, not an absent one.
    if (script == nullptr || !script->range) return emptyBuild(true);
    return readRangePattern(*script->range, kind, RangeOverlayKind::Attack);
}

std::string SkillRangeFiles::path(int rangeNo) {
    return "data/skillrange/" + std::to_string(rangeNo) + ".txt";
}

std::optional<std::string> SkillRangeFiles::pattern(int rangeNo) {
    auto text = files_.dataLoadSys(path(rangeNo), platform::BaseDir::Resource);
    if (!text) {
        report(rangeNo, "is missing");
        return std::nullopt;
    }
    if (!isCompleteRangePattern(*text)) {
        report(rangeNo, "is not nine lines of eleven cells");
        return std::nullopt;
    }
    return text;
}

void SkillRangeFiles::report(int rangeNo, std::string_view why) {
    // `insert` reports false for a number already in the set. Missing and malformed share that
    // set, so a number is logged once whichever comes first.
    if (!reported_.insert(rangeNo).second) return;
    platform::logWarn("range text \"" + path(rangeNo) + "\" " + std::string(why) +
                      "; it draws no cells");
}

RangeBuild makeSkillRange(SkillRangeFiles& files, UnitType kind, int rangeNo, int slot) {
    const auto text = files.pattern(rangeNo);
    RangeBuild build =
        text ? readRangePattern(*text, kind, skillSlotOverlay(slot)) : emptyBuild(true);
    // The overlay is dropped only after reading, so the cells of range 0 survive.
    if (rangeNo == 0) build.overlay.reset();
    return build;
}

UnitRanges makeUnitRanges(const ScriptRegistry& scripts, SkillRangeFiles& files, UnitType kind,
                          int attackNo, int skill1, int skill2, int special) {
    // The skill arguments are ids that must first be looked up for their range number, while
    // `attackNo` is used directly.
    const auto skillRange = [](int id) { return getSkillData(id).record.range; };
    return {makeRange(scripts, kind, attackNo), makeSkillRange(files, kind, skillRange(skill1), 1),
            makeSkillRange(files, kind, skillRange(skill2), 2),
            makeSkillRange(files, kind, getSpecialData(special).range, 3)};
}

RangeOverlayKind nextRangeOverlay(RangeOverlayKind shown, bool hasSkill1, bool hasSkill2,
                                  bool hasSpecial) {
    const std::array<std::pair<RangeOverlayKind, bool>, 3> after{{
        {RangeOverlayKind::Skill1, hasSkill1},
        {RangeOverlayKind::Skill2, hasSkill2},
        {RangeOverlayKind::Special, hasSpecial},
    }};
    // This relies on the enum order Attack, Skill1, Skill2, Special matching the order of the
    // array. After Skill1 with no skill 2, Special is next; after Special nothing is greater, so
    // the cycle returns to Attack. A unit with no other overlay gets Attack again each time.
    for (const auto& [kind, present] : after) {
        if (present && static_cast<int>(kind) > static_cast<int>(shown)) return kind;
    }
    return RangeOverlayKind::Attack;
}

std::vector<MiniGridSquare> miniGridBackground() {
    // Both counts must be odd for a single middle square to exist: (9 + 1) / 2 = 5 and (7 + 1) / 2
    // = 4. Square (1, 1) is then centred at (-36.312, -27.234).
    constexpr int kCentreColumn = (kMiniGridColumns + 1) / 2;
    constexpr int kCentreRow = (kMiniGridRows + 1) / 2;
    std::vector<MiniGridSquare> squares;
    squares.reserve(kMiniGridColumns * kMiniGridRows);
    for (int row = 1; row <= kMiniGridRows; ++row) {
        for (int column = 1; column <= kMiniGridColumns; ++column) {
            MiniGridSquare s;
            s.column = column;
            s.row = row;
            s.x = (column - kCentreColumn) * kMiniGridSquareSize;
            s.y = (row - kCentreRow) * kMiniGridSquareSize;
            if (column == kCentreColumn && row == kCentreRow) {
                s.colour = kGridCentre;
            } else {
                s.colour = (column + row) % 2 == 0 ? kGridEven : kGridOdd;
            }
            squares.push_back(s);
        }
    }
    return squares;
}

}  // namespace game
