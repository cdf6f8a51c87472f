#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_registry.h"

// Every action-script module of the game, by kind and family, with the reach of the attack and
// boss-attack scripts. The registry's names come from here and nowhere else.

namespace game {

enum class ScriptKind { Attack, BossAttack, Special };

// The families the scripts are written in; each has its own file of bodies.
enum class ScriptFamily {
    // attacks
    CellStrikes,          // whole-range and fixed-cell strikes, with the empty 0 and 287
    NearestShots,         // shots at the nearest target
    FixedDirectionShots,  // shots on fixed directions
    AttackerStrikes,      // direct hits: strikes by the attacker
    TargetEffects,        // direct hits: effects on the target
    // boss attacks
    StationaryBoss,  // the boss stays where it stands
    RelocatingBoss,  // the boss moves as part of its attack
    // specials
    SupportSpecials,      // support, healing, revive and status effects
    ShotSpecials,         // shots and cell lists
    AroundCellSpecials,   // strikes on cells around the user
    AllOpponentSpecials,  // strikes on all opponents
    MovingCellSpecials,   // cell strikes in motion
    TimedEventSpecials,   // timed-event strikes on all opponents
};

ScriptKind kindOf(ScriptFamily family);

// An attack of the data file rules/tables/attack_ranges.tsv, whose comment says how to read a
// reach: line 1 four rows ahead, column 1 five columns left, enemies reading it backwards.
struct NumberedRange {
    int no = 0;
    ScriptFamily family = ScriptFamily::CellStrikes;
    std::string pattern;  // the reach: nine lines of eleven cells, "\n" between them
    // The numbers whose func is the same as this one's; their reach differs.
    std::vector<int> sameFunc;
};

struct BossAttackEntry {
    int no;
    ScriptFamily family;
};

struct SpecialFileEntry {
    std::string_view file;  // a file number, or "_13"
    ScriptFamily family;
};

// Every attack-script number with its family, pattern and same-func numbers, ascending.
std::span<const NumberedRange> attackRangeTable();

// The attacks of a table file's text (rules/table_text.h) by ascending number, with what is
// wrong with it, a faulty line left out (one whose same-func names no attack stays in).
struct AttackRangeFile {
    std::vector<NumberedRange> ranges;
    std::vector<std::string> faults;
};
AttackRangeFile readAttackRanges(std::string_view text);

// The attack numbers sharing the func of attack no, in ascending order; empty for an unknown
// number or one with a func of its own.
std::vector<int> sameFuncAs(int no);

// Every boss-attack-script number with its family, in ascending order.
std::span<const BossAttackEntry> bossAttackTable();

// The pattern shared by all boss attacks: everything within five columns and four rows except the
// boss's own 2 x 2 body ("." and the three "0" left of, below and below-left of it).
std::string_view bossAttackRange();

// Every special-move script file with its family: 0-54, 66-85, then "_13".
std::span<const SpecialFileEntry> specialFileTable();

std::string attackModuleName(int no);
std::string bossAttackModuleName(int no);

struct CatalogueModule {
    std::string name;
    ScriptFamily family;
    std::optional<std::string_view> range;  // none for specials
};

// Every module: attacks, then boss attacks, then specials, each in table order.
std::vector<CatalogueModule> scriptCatalogue();

// Registers every module of the catalogue (with its reach, without a body).
void registerScriptCatalogue(ScriptRegistry& registry);
// A registry holding the catalogue and no bodies yet.
ScriptRegistry makeScriptRegistry();

}  // namespace game
