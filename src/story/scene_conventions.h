#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "rules/adv_step_check.h"

// The staging conventions every authored area and stage scene keeps, so that all scenes look
// and play alike: the tiled backdrop, the figures' scale and entrances, the text forms, the key
// forms of the area's kind. A scene the checker rejects is mended in its data.

namespace game {

// The faults of one scene, one line per fault naming its step (from 1), the step checker's own
// faults included; empty when the scene keeps every convention.
std::vector<std::string> checkSceneConventions(std::string_view key, const platform::Json& steps,
                                               const ArtPaths& art);

// The faults of a text: a label line with the name placeholder, too many or too long lines,
// more than two speeches.
std::vector<std::string> checkSceneText(std::string_view text);

}  // namespace game
