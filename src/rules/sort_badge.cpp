/*
 * Draws a unit's sort value as a number in a group of its own, which the caller attaches and
 * places; without a value it returns null before any group is made.
 */
#include "rules/sort_badge.h"

#include "core/draw_kit.h"
#include "rules/unit_sort.h"

namespace game {

std::shared_ptr<platform::Group> drawSortAddView(const DrawEnv& env,
                                                 const std::map<std::string, UnitRecord>& units,
                                                 std::string_view key, std::int64_t index) {
    const auto value = sortAddView(units, key, index);
    if (!value) return nullptr;
    auto group = newDetachedGroup(env);
    group->name = "sortBadge";
    NumStyle style;
    style.prefix = std::string(kSortBadgeStyle.font);
    style.spacing = kSortBadgeStyle.spacing;
    style.scale = kSortBadgeStyle.scale;
    style.rgba = kSortBadgeStyle.tint;
    // Centred on 0, 0, so the group's position is the badge's middle.
    drawNumOld(env, *group, *value, 0, 0, NumAlign::Center, style);
    return group;
}

}  // namespace game
