#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {
class Game;
}

namespace game::app {

// Which stored scene of the stage tables: an area's introduction (its
// `stageMasters` row), or a stage's scene before it or after it (its
// `stageDatas` row).
struct SceneRow {
    std::int64_t area = 0;
    std::optional<std::int64_t> stage{};
    bool after = false;
};

// Reads "AREA [STAGE [e]]" as words; nothing when they name no row.
std::optional<SceneRow> sceneRowOf(const std::vector<std::string>& words);
// The words' form, for usage lines.
inline constexpr const char* kSceneRowUsage = "AREA [STAGE [e]]";

// Loads the row through the game's table protocol (the application row
// first when none is loaded yet, as it routes the stage tables), decodes
// its stored scene and plays it over the current view. `started` gets ""
// once the scene plays, else the reason it does not.
void playSceneRow(Game& game, const SceneRow& row, std::function<void(const std::string&)> started);

}  // namespace game::app
