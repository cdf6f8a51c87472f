#include "rules/script_catalogue.h"

#include <array>
#include <utility>

#include "rules/special_data.h"

namespace game {

namespace {

// Every attack number with its family (whose file holds the body) and its pattern.
// Each pattern as a unit of the player's side sees it: line 1 lies four rows ahead, column 1 five
// columns to the left. Enemies read the same text backwards, which turns it half a turn. The
// comment gives the reached cells by row (+k ahead, -k behind) and column offset.
// clang-format off
constexpr std::array kAttackRanges{
    // 0: reaches nothing
    NumberedRange{0, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 1: +1: -1..1
    NumberedRange{1, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 2: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{2, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 3: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{3, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 4: +2: -2..2 | +1: -2, 2
    NumberedRange{4, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00011111000\n"
        "00010001000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 5: +2: -2..2 | +1: -2, 2 | 0: -2, 2
    NumberedRange{5, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00011111000\n"
        "00010001000\n"
        "00010.01000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 6: +2: -2..2 | +1: -2, 2 | 0: -2, 2
    NumberedRange{6, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00011111000\n"
        "00010001000\n"
        "00010.01000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 7: +1: 0
    NumberedRange{7, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 8: +1: 0
    NumberedRange{8, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 9: +1: -1..1
    NumberedRange{9, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 10: +3: 0 | +2: -1, 1 | +1: -2, 2 | 0: -3, 3 | -1: -2, 2 | -2: -1, 1 | -3: 0
    NumberedRange{10, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010001000\n"
        "00100.00100\n"
        "00010001000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000"},
    // 11: +3: 0 | +2: -1, 1 | +1: -2, 2 | 0: -3, 3 | -1: -2, 2 | -2: -1, 1 | -3: 0
    NumberedRange{11, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010001000\n"
        "00100.00100\n"
        "00010001000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000"},
    // 12: +3: 0 | +2: -1, 1 | +1: -2, 2 | 0: -3, 3 | -1: -2, 2 | -2: -1, 1 | -3: 0
    NumberedRange{12, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010001000\n"
        "00100.00100\n"
        "00010001000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000"},
    // 13: +1: 0
    NumberedRange{13, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 15: +2: 0 | +1: 0
    NumberedRange{15, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 16: +2: 0 | +1: 0
    NumberedRange{16, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 19: +2: -1..1 | +1: -2, 2
    NumberedRange{19, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00010001000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 20: +2: -1..1 | +1: -3..-2, 2..3
    NumberedRange{20, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00110001100\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 21: +1: 0
    NumberedRange{21, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 22: +1: -1, 1
    NumberedRange{22, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 23: +2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0
    NumberedRange{23, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010.01000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 24: +2: 0 | +1: -2..-1, 1..2 | 0: -2, 2 | -1: -2..-1, 1..2 | -2: 0
    NumberedRange{24, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00011011000\n"
        "00010.01000\n"
        "00011011000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 25: +4: 0
    NumberedRange{25, ScriptFamily::NearestShots,
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 31: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{31, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 32: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{32, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 35: +1: 0
    NumberedRange{35, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 37: +2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0
    NumberedRange{37, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010.01000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 38: +2: -2, 0, 2 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: -2, 0, 2
    NumberedRange{38, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00010101000\n"
        "00001010000\n"
        "00010.01000\n"
        "00001010000\n"
        "00010101000\n"
        "00000000000\n"
        "00000000000"},
    // 39: +2: -1, 1 | +1: -2, 2 | -1: -2, 2 | -2: -1, 1
    NumberedRange{39, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00010001000\n"
        "00000.00000\n"
        "00010001000\n"
        "00001010000\n"
        "00000000000\n"
        "00000000000"},
    // 40: +2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1
    NumberedRange{40, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00010001000\n"
        "00010.01000\n"
        "00010001000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000"},
    // 47: +2: -1, 1 | 0: -3..-2, 2..3 | -2: -1, 1
    NumberedRange{47, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00000000000\n"
        "00110.01100\n"
        "00000000000\n"
        "00001010000\n"
        "00000000000\n"
        "00000000000"},
    // 53: +2: -1 | +1: -2..0 | 0: -1
    NumberedRange{53, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00001000000\n"
        "00011100000\n"
        "00001.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 57: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{57, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 60: +2: -2, 0, 2 | +1: -1..1
    NumberedRange{60, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00010101000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 66: +2: 0 | +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{66, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 67: +2: 0..1 | +1: 0..1 | 0: 1
    NumberedRange{67, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000110000\n"
        "00000110000\n"
        "00000.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 70: +4: 0 | +3: -1..1 | +2: -2..-1, 1..2 | +1: -3..-2, 2..3 | 0: -4..-3, 3..4 | -1: -3..-2, 2..3 | -2: -2..-1, 1..2 | -3: -1..1 | -4: 0
    NumberedRange{70, ScriptFamily::NearestShots,
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110001100\n"
        "01100.00110\n"
        "00110001100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000"},
    // 71: +2: -2, 2 | +1: -1..1 | -1: -1, 1 | -2: -2, 2
    NumberedRange{71, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00001110000\n"
        "00000.00000\n"
        "00001010000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 73: +3: 0 | +2: 0 | +1: 0 | 0: -3..-1, 1..3 | -1: 0 | -2: 0 | -3: 0
    NumberedRange{73, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000100000\n"
        "00111.11100\n"
        "00000100000\n"
        "00000100000\n"
        "00000100000\n"
        "00000000000"},
    // 75: +2: -1..1 | +1: -2, 2 | 0: -2, 2 | -1: -2, 2 | -2: -1..1
    NumberedRange{75, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00010001000\n"
        "00010.01000\n"
        "00010001000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000"},
    // 76: +2: 0 | +1: -2..-1, 1..2
    NumberedRange{76, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00011011000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 79: +3: -2, 2 | +2: -1, 1
    NumberedRange{79, ScriptFamily::NearestShots,
        "00000000000\n"
        "00010001000\n"
        "00001010000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 80: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{80, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 81: +3: 0 | 0: -3, 3 | -3: 0
    NumberedRange{81, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00100.00100\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000000000"},
    // 82: +2: -2..2
    NumberedRange{82, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00011111000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 83: +1: 0
    NumberedRange{83, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 86: +1: 0
    NumberedRange{86, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 87: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{87, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 88: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{88, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 92: +1: 0
    NumberedRange{92, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 94: +1: 0
    NumberedRange{94, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 98: +2: -1..1
    NumberedRange{98, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 100: +3: -1, 1 | +2: -1..1 | +1: -1..1 | 0: -1, 1
    NumberedRange{100, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00001010000\n"
        "00001110000\n"
        "00001110000\n"
        "00001.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 101: +2: 0 | +1: 0 | -1: 0 | -2: 0
    NumberedRange{101, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000100000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 103: +2: -1, 1 | +1: -1, 1 | 0: -1, 1 | -1: 0 | -2: 0
    NumberedRange{103, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00001010000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 104: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{104, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 106: +1: -1, 1 | -1: 0
    NumberedRange{106, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00000.00000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 109: +1: -3, 0, 3 | -1: -3, 3 | -2: -2, 0, 2 | -3: 0
    NumberedRange{109, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00100100100\n"
        "00000.00000\n"
        "00100000100\n"
        "00010101000\n"
        "00000100000\n"
        "00000000000"},
    // 112: +2: -2, 2 | 0: -3, 3 | -2: -2, 2
    NumberedRange{112, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00100.00100\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 113: +2: 0 | +1: 0
    NumberedRange{113, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 114: +2: 0 | +1: 0
    NumberedRange{114, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 115: +2: 0 | +1: 0 | 0: -2..-1, 1..2 | -1: 0 | -2: 0
    NumberedRange{115, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00011.11000\n"
        "00000100000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 116: +2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0
    NumberedRange{116, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011.11000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 117: 0: -2..-1, 1..2
    NumberedRange{117, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00011.11000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 119: +2: 0 | +1: -1..1 | 0: -2..-1, 1..2 | -1: -1..1 | -2: 0
    NumberedRange{119, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011.11000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 122: +1: 0
    NumberedRange{122, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 123: +1: 0 | 0: -1, 1
    NumberedRange{123, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 124: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{124, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 125: 0: -1, 1
    NumberedRange{125, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 127: 0: -1, 1
    NumberedRange{127, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 128: +1: -1..1
    NumberedRange{128, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 130: +1: -1, 1 | -1: -1, 1
    // Line 3 is one character short; it reaches nothing, so both readings still agree.
    NumberedRange{130, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "0000000000\n"
        "00001010000\n"
        "00000.00000\n"
        "00001010000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 131: +2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2
    NumberedRange{131, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00001010000\n"
        "00000.00000\n"
        "00001010000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 140: +2: -1..1 | +1: 0
    NumberedRange{140, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 141: +3: -2..2 | +2: -1..1 | +1: 0
    NumberedRange{141, ScriptFamily::NearestShots,
        "00000000000\n"
        "00011111000\n"
        "00001110000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 142: +2: 0 | +1: 0
    NumberedRange{142, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 143: +2: -1, 1 | +1: 0
    NumberedRange{143, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 145: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{145, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 146: +1: 0
    NumberedRange{146, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 147: +1: 0 | 0: -1, 1
    NumberedRange{147, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 148: +1: -1..1 | 0: -1, 1 | -1: -1..1
    NumberedRange{148, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001110000\n"
        "00001.10000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 152: -1: -1..1
    NumberedRange{152, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000.00000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 153: -1: -1..1
    NumberedRange{153, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000.00000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 161: +1: 1 | 0: 1
    NumberedRange{161, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000010000\n"
        "00000.10000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 162: +1: 1..2 | 0: 1..2
    NumberedRange{162, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000011000\n"
        "00000.11000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 164: +3: -1..1
    NumberedRange{164, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00001110000\n"
        "00000000000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 169: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{169, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 171: +2: 0 | +1: -1..1
    NumberedRange{171, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 172: +3: 0 | +2: -1..1 | +1: -1..1
    NumberedRange{172, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 178: +2: 0 | +1: -1, 1 | 0: -2, 2 | -1: -1, 1 | -2: 0
    NumberedRange{178, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001010000\n"
        "00010.01000\n"
        "00001010000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 179: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{179, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 180: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{180, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 184: +1: 0
    NumberedRange{184, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 185: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{185, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 190: +2: -2, 2 | -2: -2, 2
    NumberedRange{190, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 191: +2: -2, 2 | -2: -2, 2
    NumberedRange{191, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 192: +2: -2, 2 | -2: -2, 2
    NumberedRange{192, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 193: +2: -2, 2 | -2: -2, 2
    NumberedRange{193, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 194: +2: -2, 2 | -2: -2, 2
    NumberedRange{194, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000.00000\n"
        "00000000000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 195: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{195, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 196: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{196, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 197: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{197, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 198: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{198, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 199: +3: 0 | +2: -1..1 | +1: -2..-1, 1..2 | 0: -3..-2, 2..3 | -1: -2..-1, 1..2 | -2: -1..1 | -3: 0
    NumberedRange{199, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00011011000\n"
        "00110.01100\n"
        "00011011000\n"
        "00001110000\n"
        "00000100000\n"
        "00000000000"},
    // 208: +3: 0 | +2: -1..1 | +1: -1..1
    NumberedRange{208, ScriptFamily::FixedDirectionShots,
        "00000000000\n"
        "00000100000\n"
        "00001110000\n"
        "00001110000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 211: 0: -2..-1, 1..2 | -1: 0 | -2: 0
    NumberedRange{211, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00011.11000\n"
        "00000100000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000"},
    // 212: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{212, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 252: +2: 0 | +1: 0
    NumberedRange{252, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00000100000\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 257: +1: 0 | 0: -1, 1 | -1: 0
    NumberedRange{257, ScriptFamily::AttackerStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000100000\n"
        "00001.10000\n"
        "00000100000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 259: +2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2
    NumberedRange{259, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00001010000\n"
        "00000.00000\n"
        "00001010000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 260: +2: -2, 2 | +1: -1, 1 | -1: -1, 1 | -2: -2, 2
    NumberedRange{260, ScriptFamily::NearestShots,
        "00000000000\n"
        "00000000000\n"
        "00010001000\n"
        "00001010000\n"
        "00000.00000\n"
        "00001010000\n"
        "00010001000\n"
        "00000000000\n"
        "00000000000"},
    // 261: +1: -1..0 | 0: -1
    NumberedRange{261, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00001100000\n"
        "00001.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
    // 265: +2: -1, 1 | 0: -2, 2 | -2: -1, 1
    NumberedRange{265, ScriptFamily::TargetEffects,
        "00000000000\n"
        "00000000000\n"
        "00001010000\n"
        "00000000000\n"
        "00010.01000\n"
        "00000000000\n"
        "00001010000\n"
        "00000000000\n"
        "00000000000"},
    // 287: +2: -2..-1, 1..2 | +1: -3..-1, 1..3
    NumberedRange{287, ScriptFamily::CellStrikes,
        "00000000000\n"
        "00000000000\n"
        "00011011000\n"
        "00111011100\n"
        "00000.00000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000\n"
        "00000000000"},
};

// Modules 1, 2, 7 and 10 leave the boss where it stands; the others move it.
constexpr std::array kBossAttacks{
    BossAttackEntry{1, ScriptFamily::StationaryBoss},
    BossAttackEntry{2, ScriptFamily::StationaryBoss},
    BossAttackEntry{3, ScriptFamily::RelocatingBoss},
    BossAttackEntry{4, ScriptFamily::RelocatingBoss},
    BossAttackEntry{5, ScriptFamily::RelocatingBoss},
    BossAttackEntry{6, ScriptFamily::RelocatingBoss},
    BossAttackEntry{7, ScriptFamily::StationaryBoss},
    BossAttackEntry{8, ScriptFamily::RelocatingBoss},
    BossAttackEntry{9, ScriptFamily::RelocatingBoss},
    BossAttackEntry{10, ScriptFamily::StationaryBoss},
    BossAttackEntry{11, ScriptFamily::RelocatingBoss},
    BossAttackEntry{12, ScriptFamily::RelocatingBoss},
    BossAttackEntry{13, ScriptFamily::RelocatingBoss},
    BossAttackEntry{14, ScriptFamily::RelocatingBoss},
    BossAttackEntry{1012, ScriptFamily::RelocatingBoss},
    BossAttackEntry{2002, ScriptFamily::RelocatingBoss},
    BossAttackEntry{2003, ScriptFamily::RelocatingBoss},
};

constexpr std::string_view kBossAttackRange =
    "11111111111\n"
    "11111111111\n"
    "11111111111\n"
    "11111111111\n"
    "11110.11111\n"
    "11110011111\n"
    "11111111111\n"
    "11111111111\n"
    "11111111111";

// One module per file value of the special records: 0-54, 66-85 and "_13" (not the same as 13).
constexpr std::array kSpecialFiles{
    SpecialFileEntry{"0", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"1", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"2", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"3", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"4", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"5", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"6", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"7", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"8", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"9", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"10", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"11", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"12", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"13", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"14", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"15", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"16", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"17", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"18", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"19", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"20", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"21", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"22", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"23", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"24", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"25", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"26", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"27", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"28", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"29", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"30", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"31", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"32", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"33", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"34", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"35", ScriptFamily::SupportSpecials},
    SpecialFileEntry{"36", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"37", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"38", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"39", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"40", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"41", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"42", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"43", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"44", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"45", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"46", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"47", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"48", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"49", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"50", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"51", ScriptFamily::MovingCellSpecials},
    SpecialFileEntry{"52", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"53", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"54", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"66", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"67", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"68", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"69", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"70", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"71", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"72", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"73", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"74", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"75", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"76", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"77", ScriptFamily::TimedEventSpecials},
    SpecialFileEntry{"78", ScriptFamily::AllOpponentSpecials},
    SpecialFileEntry{"79", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"80", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"81", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"82", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"83", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"84", ScriptFamily::AroundCellSpecials},
    SpecialFileEntry{"85", ScriptFamily::ShotSpecials},
    SpecialFileEntry{"_13", ScriptFamily::AllOpponentSpecials},
};
// clang-format on

constexpr std::string_view kAttackPrefix = "data.attack.";
constexpr std::string_view kBossAttackPrefix = "data.bossattack.";

}  // namespace

std::span<const NumberedRange> attackRangeTable() {
    return kAttackRanges;
}

std::span<const BossAttackEntry> bossAttackTable() {
    return kBossAttacks;
}

std::string_view bossAttackRange() {
    return kBossAttackRange;
}

std::span<const SpecialFileEntry> specialFileTable() {
    return kSpecialFiles;
}

ScriptKind kindOf(ScriptFamily family) {
    switch (family) {
        case ScriptFamily::CellStrikes:
        case ScriptFamily::NearestShots:
        case ScriptFamily::FixedDirectionShots:
        case ScriptFamily::AttackerStrikes:
        case ScriptFamily::TargetEffects:
            return ScriptKind::Attack;
        case ScriptFamily::StationaryBoss:
        case ScriptFamily::RelocatingBoss:
            return ScriptKind::BossAttack;
        default:
            return ScriptKind::Special;
    }
}

std::string attackModuleName(int no) {
    return std::string(kAttackPrefix) + std::to_string(no);
}

std::string bossAttackModuleName(int no) {
    return std::string(kBossAttackPrefix) + std::to_string(no);
}

std::vector<CatalogueModule> scriptCatalogue() {
    std::vector<CatalogueModule> out;
    out.reserve(kAttackRanges.size() + kBossAttacks.size() + kSpecialFiles.size());
    for (const NumberedRange& entry : kAttackRanges) {
        out.push_back({attackModuleName(entry.no), entry.family, entry.pattern});
    }
    for (const BossAttackEntry& entry : kBossAttacks) {
        out.push_back({bossAttackModuleName(entry.no), entry.family, kBossAttackRange});
    }
    for (const SpecialFileEntry& entry : kSpecialFiles) {
        out.push_back({specialModuleName(std::string(entry.file)), entry.family, std::nullopt});
    }
    return out;
}

void registerScriptCatalogue(ScriptRegistry& registry) {
    for (CatalogueModule& module : scriptCatalogue()) {
        std::optional<RangePattern> range;
        if (module.range) range = RangePattern(*module.range);
        registry.add(std::move(module.name), std::move(range));
    }
}

ScriptRegistry makeScriptRegistry() {
    ScriptRegistry registry;
    registerScriptCatalogue(registry);
    return registry;
}

}  // namespace game
