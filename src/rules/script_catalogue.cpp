/*
 * Builds the list of action-script modules from three tables: attacks read from text, and boss
 * attacks and specials compiled in here. readAttackRanges checks the attack text line by line,
 * keeping sound rows and noting what is wrong with the others. attackRanges does this once, and
 * the attack lookups share its result. scriptCatalogue then joins the three tables into named
 * modules, and registerScriptCatalogue passes them to a registry. Lookup by number is a binary
 * search, so the attack rows must stay in ascending order.
 */
#include "rules/script_catalogue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/enum_names.h"
#include "rules/special_data.h"
#include "rules/table_text.h"

namespace game {

namespace {

// readAttackRanges picks the fields by position, f[0] to f[3] in this order, so a column moved or
// added here has to be followed there.
constexpr std::array<std::string_view, 4> kAttackColumns{"no", "reach", "family", "same_func"};

// The unit's own cell is the middle one, index 4 of nine lines and index 5 of eleven cells.
// reachFault writes those indexes, and the 9 and 11 of its messages, as plain numbers, so a new
// size must be carried over by hand.
constexpr std::size_t kReachLines = 9;
constexpr std::size_t kReachCells = 11;

// Only attack families have a name here, so a row that names a boss or special family is refused
// by familyFault. A new attack family needs an entry, a larger count in the type and a case in
// kindOf.
constexpr EnumNames<ScriptFamily, 5> kAttackFamilies{{
    {ScriptFamily::CellStrikes, "CellStrikes"},
    {ScriptFamily::NearestShots, "NearestShots"},
    {ScriptFamily::FixedDirectionShots, "FixedDirectionShots"},
    {ScriptFamily::AttackerStrikes, "AttackerStrikes"},
    {ScriptFamily::TargetEffects, "TargetEffects"},
}};

// The fault of a reach field ("/" between its lines), empty when it is sound. A line may fall
// short only where it reaches nothing: read backwards, a short line moves what it reaches.
std::string reachFault(std::string_view field) {
    const std::vector<std::string_view> lines = splitOn(field, '/');
    // The line count is settled first because the test of the unit's cell further down reads
    // lines[4] without checking that it exists.
    if (lines.size() != kReachLines)
        return "reach has " + std::to_string(lines.size()) + " lines, not 9";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.find_first_not_of("01.") != std::string_view::npos)
            return "reach line " + std::to_string(i + 1) + " holds other than 0, 1 and .";
        // A line of zeros, or one with no cells, reaches nothing and may be short: 000 passes,
        // while 0001 is refused as 4 cells. The unit's line holds a . and therefore always needs
        // its full eleven.
        const bool empty = line.find_first_not_of('0') == std::string_view::npos;
        if (line.size() > kReachCells || (line.size() < kReachCells && !empty))
            return "reach line " + std::to_string(i + 1) + " is " + std::to_string(line.size()) +
                   " cells, not 11";
    }
    // With exactly one . in the whole field, finding it in the middle cell also proves there is
    // none elsewhere. The size must be tested before lines[4][5] is read, because a short line of
    // zeros gets past the loop above and has no such cell.
    if (std::count(field.begin(), field.end(), '.') != 1 || lines[4].size() != kReachCells ||
        lines[4][5] != '.')
        return "reach has the unit's . elsewhere than line 5, column 6";
    return {};
}

// Sets out only for a known name; otherwise the row keeps its default family and the returned text
// makes the caller drop it.
std::string familyFault(std::string_view field, ScriptFamily& out) {
    const std::optional<ScriptFamily> family = enumOfName(kAttackFamilies, field);
    if (!family) return "family is no attack family: " + std::string(field);
    out = *family;
    return {};
}

// A lone - means that no other attack shares the func, and out stays empty. Numbers are added as
// they are read, so 12,x leaves 12 in out along with a fault; the caller then discards the whole
// row.
std::string sameFuncFault(std::string_view field, std::vector<int>& out) {
    if (field == "-") return {};
    for (const std::string_view item : splitOn(field, ',')) {
        int no = 0;
        if (!wholeField(item, no)) return "same_func is no list of numbers: " + std::string(field);
        out.push_back(no);
    }
    return {};
}

// The static is filled on the first call and lives until the program ends. The spans from
// attackRangeTable and the pattern views in the catalogue point into it, so they stay valid as
// long as nothing changes it.
const AttackRangeFile& attackRanges() {
    static const AttackRangeFile file = readAttackRanges(ruleTableText("attack_ranges"));
    return file;
}

// The ranges must ascend by no. The search stops at the first number not below the one wanted, so
// the equality test is needed: among 3, 5 and 9, a search for 6 stops at 9 and gives nullptr. The
// result points into the caller's storage and is good only as long as that is.
const NumberedRange* findAttack(std::span<const NumberedRange> ranges, int no) {
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), no,
                                     [](const NumberedRange& r, int n) { return r.no < n; });
    return it != ranges.end() && it->no == no ? &*it : nullptr;
}

// clang-format off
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
// Attacks and boss attacks reuse the same numbers, and the differing prefixes keep their names
// apart: number 3 gives data.attack.3 and data.bossattack.3.
constexpr std::string_view kBossAttackPrefix = "data.bossattack.";

}  // namespace

AttackRangeFile readAttackRanges(std::string_view text) {
    AttackRangeFile out;
    TableText table = readTableText(text, kAttackColumns);
    // Faults of the table reader come first in the list, followed by those found here. Only the
    // faults are moved out, so table.lines is still whole for the loop.
    out.faults = std::move(table.faults);
    std::vector<int> lines;  // the file's line of each range
    for (const TableLine& at : table.lines) {
        const auto& f = at.fields;
        NumberedRange row;
        std::string fault;
        if (!wholeField(f[0], row.no)) fault = "no is no whole number: " + std::string(f[0]);
        // Each check runs only while no fault has been found, so a line reports its first fault
        // and no more.
        if (fault.empty()) fault = reachFault(f[1]);
        if (fault.empty()) fault = familyFault(f[2], row.family);
        if (fault.empty()) fault = sameFuncFault(f[3], row.sameFunc);
        if (!fault.empty()) {
            // The fault is filed under the line number in the file, not the row's index, since
            // dropped lines make the two drift apart.
            TableText::fault(out.faults, at.line, fault);
            continue;
        }
        // Compares the number with the rows already kept, so a line dropped for another fault has
        // no say in the order. Skipping refused rows here is what keeps ranges sorted for
        // findAttack.
        if (!ascends(out.ranges, &NumberedRange::no, row.no, out.faults, at.line)) continue;
        row.pattern = std::string(f[1]);
        // The file puts / between reach lines so that a reach fits in one field; RangePattern is
        // given line breaks for attacks and boss attacks alike.
        std::replace(row.pattern.begin(), row.pattern.end(), '/', '\n');
        // ranges and lines grow together, so one index finds both a row and its file line in the
        // pass below. A row kept without its line would shift every later report.
        out.ranges.push_back(std::move(row));
        lines.push_back(at.line);
    }
    // A same-func number is checked once every number is known; such a line stays in.
    for (std::size_t i = 0; i < out.ranges.size(); ++i) {
        for (const int twin : out.ranges[i].sameFunc) {
            // Only rows that were kept count as known, so a number whose own line was dropped is
            // reported here as well.
            if (findAttack(out.ranges, twin) == nullptr)
                TableText::fault(out.faults, lines[i],
                                 "same_func names no attack: " + std::to_string(twin));
        }
    }
    return out;
}

std::span<const NumberedRange> attackRangeTable() {
    return attackRanges().ranges;
}

std::vector<int> sameFuncAs(int no) {
    const NumberedRange* row = findAttack(attackRangeTable(), no);
    // Returns a copy, so the caller may change the list without touching the shared table. An
    // unknown number and one without twins both give an empty list and cannot be told apart.
    return row != nullptr ? row->sameFunc : std::vector<int>{};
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
        // Every family not listed above counts as Special, so a new attack or boss family without
        // a case would be given the wrong kind with no error here.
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

// The names are owned by the modules, but the ranges are views: those of attacks point into the
// static table and that of the bosses at a literal. Modules may therefore outlive this call
// without their ranges dangling.
std::vector<CatalogueModule> scriptCatalogue() {
    std::vector<CatalogueModule> out;
    out.reserve(attackRangeTable().size() + kBossAttacks.size() + kSpecialFiles.size());
    for (const NumberedRange& entry : attackRangeTable()) {
        out.push_back({attackModuleName(entry.no), entry.family, entry.pattern});
    }
    for (const BossAttackEntry& entry : kBossAttacks) {
        out.push_back({bossAttackModuleName(entry.no), entry.family, kBossAttackRange});
    }
    for (const SpecialFileEntry& entry : kSpecialFiles) {
        // Specials get no range at all rather than an empty pattern, which is how
        // registerScriptCatalogue knows not to build one.
        out.push_back({specialModuleName(std::string(entry.file)), entry.family, std::nullopt});
    }
    return out;
}

void registerScriptCatalogue(ScriptRegistry& registry) {
    // The vector made by the call lives until the loop ends and nobody else holds it, so the names
    // can be moved out of it.
    for (CatalogueModule& module : scriptCatalogue()) {
        std::optional<RangePattern> range;
        // The optional stays empty for specials; dereferencing module.range without this test
        // would be undefined for them.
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
