/*
 * Reads the embedded scene files into one catalogue of steps by key, keys in file order and faults
 * found. The three public functions are views onto that catalogue, and whichever is called first
 * builds it.
 */
#include "story/adv_data_json.h"

#include <map>

#include "platform/log.h"
#include "story/scene_files.h"
#include "story/scene_script.h"

namespace game {

namespace {

using platform::Json;

struct Catalogue {
    std::map<std::string, Json, std::less<>> scenes;
    std::vector<std::string> keys;
    std::vector<std::string> problems;
};

const Catalogue& catalogue() {
    // A static local is built once, on the first call, and lives until the program ends, so the
    // key and problem lists can be handed out by reference.
    static const Catalogue built = [] {
        Catalogue c;
        for (const EmbeddedText& file : storySceneFiles()) {
            SceneScript script = readSceneScript(file.text);
            for (const std::string& p : script.problems) {
                c.problems.push_back(std::string(file.name) + " " + p);
            }
            for (AuthoredScene& scene : script.scenes) {
                // The first scene with a key wins: a later one is reported and dropped, which
                // keeps keys free of duplicates and in step with scenes.
                if (c.scenes.count(scene.key)) {
                    c.problems.push_back(std::string(file.name) + ": the key " + scene.key +
                                         " is given twice");
                    continue;
                }
                c.keys.push_back(scene.key);
                c.scenes.emplace(scene.key, std::move(scene.steps));
            }
        }
        for (const std::string& p : c.problems) {
            platform::Log::get().once(platform::LogLevel::Error, "adv-data-json:" + p, p);
        }
        return c;
    }();
    return built;
}

}  // namespace

std::optional<Json> getAdvDataJson(const Json& key) {
    if (!key.is_string()) return std::nullopt;
    const auto& scenes = catalogue().scenes;
    const auto found = scenes.find(key.get_ref<const std::string&>());
    if (found == scenes.end()) return std::nullopt;
    return found->second;
}

const std::vector<std::string>& advDataJsonKeys() {
    return catalogue().keys;
}

const std::vector<std::string>& advDataJsonProblems() {
    return catalogue().problems;
}

}  // namespace game
