#include "rules/adv_data.h"

#include <algorithm>

#include "platform/log.h"
#include "rules/built_in_scene_files.h"

namespace game {

namespace {

using platform::Json;

// The word the story player turns into the player's name.
constexpr std::string_view kNameWord = "mastersname";

std::string_view sceneText(std::string_view key) {
    for (const EmbeddedText& file : builtInSceneFiles()) {
        if (file.name == key) return file.text;
    }
    return {};
}

void replaceAll(std::string& text, std::string_view word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + by.size())) {
        text.replace(at, word.size(), by);
    }
}

}  // namespace

const std::vector<std::string>& advDataKeys() {
    static const std::vector<std::string> keys = {"story_1",       "story_2",     "battle_area",
                                                  "battle_area_2", "piece_trade", "piece_trade_1"};
    return keys;
}

Json getAdvData(std::string_view key, const PlayState& state) {
    const auto& keys = advDataKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return Json::array();
    Json steps = platform::parseJsonValue(sceneText(key));
    if (!steps.is_array()) {
        // The tests check every file, so only a broken build gets here: show nothing.
        platform::Log::get().once(platform::LogLevel::Error, "adv-data:" + std::string(key),
                                  "built-in scene \"" + std::string(key) + "\" is not a step list");
        return Json::array();
    }
    // The opening's greeting takes the name at the time of the call, not when it is typed.
    if (key == "story_1" && !steps.empty() && steps[0].contains("text") &&
        steps[0]["text"].is_string()) {
        std::string text = steps[0]["text"].get<std::string>();
        replaceAll(text, kNameWord, state.MASTERS ? state.MASTERS->name : std::string());
        steps[0]["text"] = text;
    }
    return steps;
}

}  // namespace game
