#pragma once

// The skill master's tables, shared by the getter and its data checks.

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
// The skill kinds with their ids, in table order.
const std::vector<KindEntry>& skillKinds();
// The trigger categories with their kinds, in table order.
const std::vector<CategoryEntry>& skillCategories();

}  // namespace game::skill_table
