/*
 * Turns the embedded score_battle_rules text into window pages by reading the pages array of its
 * JSON object.
 */
#include "rules/score_battle_rules.h"

#include "platform/json.h"
#include "platform/log.h"
#include "rules/help_files.h"

namespace game {

std::vector<RulesPage> scoreBattleRules() {
    std::vector<RulesPage> pages;
    for (const EmbeddedText& file : helpFiles()) {
        if (file.name != "score_battle_rules") continue;
        const platform::Json doc = platform::parseJsonValue(file.text);
        const platform::Json list =
            doc.is_object() ? doc.value("pages", platform::Json()) : platform::Json();
        // Goes to the error report below, which a missing file reaches by running out of entries.
        if (!list.is_array()) break;
        for (const auto& p : list) {
            // One bad entry drops the pages gathered so far, so a partial set is never returned.
            if (!p.is_object() || !p.contains("text") || !p["text"].is_string()) return {};
            pages.push_back({p["text"].get<std::string>(), p.value("navi", std::string())});
        }
        return pages;
    }
    platform::Log::get().once(platform::LogLevel::Error, "score:rules",
                              "score battle: the rules pages are missing or malformed");
    return pages;
}

}  // namespace game
