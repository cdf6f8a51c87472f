/*
 * Converts scenes between the steps in memory and their stored JSON text. Encoding and decoding
 * share mapTexts, which swaps the line break mark in opposite directions and touches only string
 * texts of object steps.
 */
#include "story/stored_scene.h"

#include <optional>
#include <string_view>

#include "core/text_utils.h"
#include "story/adv_data_json.h"

namespace game {

namespace {

using platform::Json;

constexpr std::string_view kStoredBreak = "￥ｎ";

void mapTexts(Json& steps, std::string_view from, std::string_view to) {
    for (Json& step : steps) {
        if (step.is_object() && step.contains("text") && step["text"].is_string()) {
            step["text"] = replaceAll(step["text"].get<std::string>(), from, to);
        }
    }
}

}  // namespace

std::string encodeStoredScene(const Json& steps) {
    // mapTexts edits in place, so the caller's steps are copied first.
    Json copy = steps;
    mapTexts(copy, "\n", kStoredBreak);
    return copy.dump();
}

std::optional<Json> decodeStoredScene(std::string_view stored) {
    Json steps = platform::parseJsonValue(stored);
    if (!steps.is_array()) return std::nullopt;
    mapTexts(steps, kStoredBreak, "\n");
    return steps;
}

std::vector<std::pair<std::string, std::string>> storedScenes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& key : advDataJsonKeys()) {
        // Relies on every listed key having its steps.
        out.emplace_back(key, encodeStoredScene(*getAdvDataJson(key)));
    }
    return out;
}

}  // namespace game
