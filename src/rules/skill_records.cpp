// The skill records: the data file rules/tables/skills.tsv, one line per skill, ids ascending.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/skill_data_table.h"
#include "rules/table_text.h"

namespace game::skill_table {
namespace {

// Builds skill records from table text, one per line. The order of these names is also the order
// of the field calls in readSkills, which pairs columns with members by position. Each field goes
// to the read overload for its member's type, so that type decides what the field may hold.
// skillRecords parses the rules' text on its first call and returns that same list afterwards.
constexpr std::array<std::string_view, 17> kColumns{
    "id",    "name",   "dis",   "type", "power",   "range", "par",   "case", "atb",
    "angle", "attack", "chara", "y",    "pushing", "turn",  "other", "per"};

// One field into its member; false when it is not of the member's form. "-" leaves an optional
// member without a value.
bool read(std::string_view f, std::string& to) {
    to = std::string(f);
    return true;
}
bool read(std::string_view f, int& to) {
    return wholeField(f, to);
}
bool read(std::string_view f, double& to) {
    return numberField(f, to);
}
bool read(std::string_view f, bool& to) {
    if (f != "true" && f != "false") return false;
    to = f == "true";
    return true;
}
// Parses into a temporary, so a bad field leaves the member as it was. "-" returns earlier and
// relies on the member starting empty: "-" for par means no par, "0" means a par of 0.
template <class T>
bool read(std::string_view f, std::optional<T>& to) {
    if (f == "-") return true;
    T value{};
    if (!read(f, value)) return false;
    to = std::move(value);
    return true;
}

}  // namespace

SkillFile readSkills(std::string_view text) {
    SkillFile out;
    TableText table = readTableText(text, kColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        SkillEntry e{};
        SkillRecord& r = e.record;
        std::size_t i = 0;
        bool ok = true;
        const auto field = [&](auto& to) {
            if (ok && !read(at.fields[i], to)) {
                TableText::fault(
                    out.faults, at.line,
                    std::string(kColumns[i]) + " is not of its form: " + std::string(at.fields[i]));
                ok = false;
            }
            // Counts on after a failure too, one step per call; swapping two calls below would
            // read fields into the wrong members.
            ++i;
        };
        field(e.id);
        field(r.name);
        field(r.dis);
        field(r.type);
        field(r.power);
        field(r.range);
        field(r.par);
        field(r.caseName);
        field(r.atb);
        field(r.angle);
        field(r.attack);
        field(r.chara);
        field(r.y);
        field(r.pushing);
        field(r.turn);
        field(r.other);
        field(r.per);
        // The id is compared only once the whole line has parsed, and only with the records kept
        // so far.
        if (ok && ascends(out.records, &SkillEntry::id, e.id, out.faults, at.line))
            out.records.push_back(std::move(e));
    }
    return out;
}

const std::vector<SkillEntry>& skillRecords() {
    static const SkillFile file = readSkills(ruleTableText("skills"));
    return file.records;
}

}  // namespace game::skill_table
