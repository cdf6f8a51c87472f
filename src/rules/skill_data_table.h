#pragma once

// The skill master's tables, shared by the getter and its data checks.

#include <string>
#include <string_view>
#include <vector>

#include "rules/skill_data.h"

namespace game::skill_table {

struct SkillEntry {
    int id;
    SkillRecord record;
};

struct KindEntry {
    std::string_view kind;
    std::vector<int> ids;
};

struct CategoryEntry {
    std::string_view category;
    std::vector<std::string_view> kinds;
};

// Every skill record, ids ascending.
const std::vector<SkillEntry>& skillRecords();

// The records of a skill file's text (rules/tables/skills.tsv; rules/table_text.h) with what
// is wrong with it, a faulty line left out. A field "-" is a member the record does not have.
struct SkillFile {
    std::vector<SkillEntry> records;
    std::vector<std::string> faults;
};
SkillFile readSkills(std::string_view text);
// The kinds and the categories of their files' texts (rules/tables/skill_kinds.tsv and
// skill_categories.tsv), in file order; lists are separated by commas, "-" an empty one. The
// names point into the text.
struct KindFile {
    std::vector<KindEntry> kinds;
    std::vector<std::string> faults;
};
KindFile readSkillKinds(std::string_view text);
struct CategoryFile {
    std::vector<CategoryEntry> categories;
    std::vector<std::string> faults;
};
CategoryFile readSkillCategories(std::string_view text);
// The skill kinds with their ids, in table order.
const std::vector<KindEntry>& skillKinds();
// The trigger categories with their kinds, in table order.
const std::vector<CategoryEntry>& skillCategories();

}  // namespace game::skill_table
