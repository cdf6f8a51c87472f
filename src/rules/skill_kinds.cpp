// Skill kinds (which skills count as what) and the trigger categories the battle consults, each
// in the order in which the rules serve them: the data files rules/tables/skill_kinds.tsv and
// skill_categories.tsv.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "rules/skill_data_table.h"
#include "rules/table_text.h"

namespace game::skill_table {
namespace {

// Parses the kind and category tables into lists of ids and lists of kind names. Each reader hands
// its text and column names to readTableText, takes over the faults found there, adds its own and
// keeps the sound lines in file order. The two getters parse the rules' text on their first call
// and return the same static lists afterwards, without the faults. Names are views into the text,
// so the text must outlive the result.
constexpr std::array<std::string_view, 2> kKindColumns{"kind", "ids"};
constexpr std::array<std::string_view, 2> kCategoryColumns{"category", "kinds"};

}  // namespace

KindFile readSkillKinds(std::string_view text) {
    KindFile out;
    TableText table = readTableText(text, kKindColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        KindEntry e{at.fields[0], {}};
        bool ok = !e.kind.empty();
        for (std::string_view id : splitOn(at.fields[1], ',')) {
            int no = 0;
            // After one bad id the rest are no longer parsed, so a line adds one fault at most.
            // With "4,x,9" the fault names x, and the zeros pushed from there on vanish with the
            // dropped entry.
            if (ok && !(ok = wholeField(id, no)))
                TableText::fault(out.faults, at.line,
                                 "a skill id is no whole number: " + std::string(id));
            e.ids.push_back(no);
        }
        if (e.kind.empty()) TableText::fault(out.faults, at.line, "no kind");
        if (ok) out.kinds.push_back(std::move(e));
    }
    return out;
}

CategoryFile readSkillCategories(std::string_view text) {
    CategoryFile out;
    TableText table = readTableText(text, kCategoryColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        if (at.fields[0].empty()) {
            TableText::fault(out.faults, at.line, "no category");
            continue;
        }
        CategoryEntry e{at.fields[0], {}};
        if (at.fields[1] != "-") e.kinds = splitOn(at.fields[1], ',');
        out.categories.push_back(std::move(e));
    }
    return out;
}

const std::vector<CategoryEntry>& skillCategories() {
    static const CategoryFile file = readSkillCategories(ruleTableText("skill_categories"));
    return file.categories;
}

const std::vector<KindEntry>& skillKinds() {
    static const KindFile file = readSkillKinds(ruleTableText("skill_kinds"));
    return file.kinds;
}

}  // namespace game::skill_table
