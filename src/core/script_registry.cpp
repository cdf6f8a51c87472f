/*
 * Keeps the action scripts in one map sorted by name. A script is made in two steps: add registers
 * the name and reach with an empty body, then setFunc fills the body in place. Entries are never
 * removed or moved, so a pointer from find stays good as long as the registry lives, and a body
 * installed later shows through it. Lookups that miss go through reportUnknown, which logs once
 * per operation and name.
 */
#include "core/script_registry.h"

#include <utility>

#include "platform/log.h"

namespace game {

namespace {

void reportUnknown(std::string_view what, std::string_view name) {
    const std::string text = std::string(what) + ": no action script \"" + std::string(name) + "\"";
    platform::Log::get().once(platform::LogLevel::Warn,
                              "action-script:" + std::string(what) + ":" + std::string(name), text);
}

}  // namespace

bool ScriptRegistry::add(std::string name, std::optional<RangePattern> range) {
    if (modules_.count(name)) return false;
    ActionScript script{name, std::move(range), {}};
    modules_.emplace(std::move(name), std::move(script));
    return true;
}

const ActionScript* ScriptRegistry::find(std::string_view name) const {
    const auto it = modules_.find(name);
    if (it == modules_.end()) {
        reportUnknown("load", name);
        return nullptr;
    }
    return &it->second;
}

bool ScriptRegistry::setFunc(std::string_view name, ActionFunc func) {
    const auto it = modules_.find(name);
    if (it == modules_.end()) {
        reportUnknown("install", name);
        return false;
    }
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
