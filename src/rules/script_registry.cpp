/*
 * Keeps action-script modules by name. The constructor enters every attack, boss attack and
 * special with an empty func, setFunc puts a func into an existing entry, and find hands an entry
 * out. Neither of the last two adds a name: an unknown one is reported and refused.
 */
#include "rules/script_registry.h"

#include <utility>

#include "platform/log.h"
#include "rules/attack_ranges.h"
#include "rules/special_data.h"

namespace game {

namespace {

constexpr std::string_view kAttackPrefix = "data.attack.";
constexpr std::string_view kBossAttackPrefix = "data.bossattack.";

// The special-move scripts by file: 0-54, 66-85 and the separate "_13" (not the same as 13).
constexpr int kSpecialFirstBlockEnd = 54;
// Both block ends are included by the constructor's loops, so 55 to 65 get no module.
constexpr int kSpecialSecondBlockBegin = 66;
constexpr int kSpecialSecondBlockEnd = 85;
constexpr std::string_view kSpecialTextFile = "_13";

void reportUnknown(std::string_view what, std::string_view name) {
    const std::string text = std::string(what) + ": no action script \"" + std::string(name) + "\"";
    // The key joins the action and the name, so a failed load and a failed install of the same
    // name are reported separately.
    platform::Log::get().once(platform::LogLevel::Warn,
                              "action-script:" + std::string(what) + ":" + std::string(name), text);
}

}  // namespace

std::string attackModuleName(int no) {
    return std::string(kAttackPrefix) + std::to_string(no);
}

std::string bossAttackModuleName(int no) {
    return std::string(kBossAttackPrefix) + std::to_string(no);
}

ScriptRegistry::ScriptRegistry() {
    auto add = [this](std::string name, std::optional<RangePattern> range) {
        // The script takes a copy of name, because the next line moves the original into the map
        // key.
        ActionScript script{name, std::move(range), {}};
        modules_.emplace(std::move(name), std::move(script));
    };
    for (const NumberedRange& entry : attackRangeTable()) {
        add(attackModuleName(entry.no), RangePattern(entry.pattern));
    }
    for (int no : bossAttackNumbers()) {
        add(bossAttackModuleName(no), RangePattern(bossAttackRange()));
    }
    for (int file = 0; file <= kSpecialFirstBlockEnd; ++file) {
        add(specialModuleName(file), std::nullopt);
    }
    for (int file = kSpecialSecondBlockBegin; file <= kSpecialSecondBlockEnd; ++file) {
        add(specialModuleName(file), std::nullopt);
    }
    // This file value is not a number, so it takes the text form of specialModuleName instead of a
    // place in the loops.
    add(specialModuleName(std::string(kSpecialTextFile)), std::nullopt);
}

const ActionScript* ScriptRegistry::find(std::string_view name) const {
    const auto it = modules_.find(name);
    if (it == modules_.end()) {
        reportUnknown("load", name);
        return nullptr;
    }
    // Points at the stored entry itself, so a func installed later is seen through it.
    return &it->second;
}

bool ScriptRegistry::setFunc(std::string_view name, ActionFunc func) {
    const auto it = modules_.find(name);
    if (it == modules_.end()) {
        reportUnknown("install", name);
        return false;
    }
    // Replaces any func set earlier and leaves the range as it was.
    it->second.func = std::move(func);
    return true;
}

std::vector<std::string> ScriptRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(modules_.size());
    for (const auto& entry : modules_) out.push_back(entry.first);
    return out;
}

}  // namespace game
