#pragma once

// The unit status card: one unit's art, level, experience, parameters, skills, special and
// ranges, with the lock key and the shortcut to strengthening for the player's own units.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/view.h"
#include "platform/platform.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "rules/unit_growth.h"

namespace game {

class Game;

enum class StatusMode { Summary, Simple, Battle, Result, Evolution };

// "summary", "simple", "battle", "result" or "evolution"; nothing for any other name.
std::optional<StatusMode> statusModeFromName(std::string_view name);

enum class LockKeyShown { None, Switch, Dimmed };

// What a mode changes. The strengthen button, the unit's own experience numbers and the lock
// key also need a unit of type player.
struct StatusModeTraits {
    double veilOpacity = 150;  // of 255
    bool strengthen = false;
    bool ownExp = false;
    LockKeyShown lockKey = LockKeyShown::None;
    bool silhouette = false;  // when the character is not in BOOKS
};
StatusModeTraits statusModeTraits(StatusMode mode);

// Draws the card into `group`. The card never removes itself: every way of closing it calls
// onClose, where the caller empties the group. Its range overlays cycle through
// rangeImageView of the view.
void makeStatusWindow(View& view, const UnitParams& params,
                      const std::shared_ptr<platform::Group>& group, StatusMode mode,
                      std::function<void()> onClose);
// The same with the mode by name; an unknown name draws nothing and is logged.
void makeStatusWindow(View& view, const UnitParams& params,
                      const std::shared_ptr<platform::Group>& group, std::string_view mode,
                      std::function<void()> onClose);

// The post of the strengthening screen that the card's shortcut asks for: {"index": n}.
platform::Json strengthenPost(const UnitParams& params);

// `LOCK`, loaded from the local file "lock" when not yet in memory. A missing or empty file
// gives an empty map, which is written; a file that is not a JSON object gives an empty map in
// memory and is left as it is (logged). Otherwise the card never writes the file.
std::map<std::string, bool>& loadLock(Game& game);

// Placeholders of a description: with `chara` every "name" becomes that character's name
// (empty for 0); then with `par` every "par" becomes the number and "%". Matched anywhere,
// also inside longer words.
std::string dis_gsub(std::optional<int> chara, std::optional<int> par, std::string_view text);
std::string dis_gsub(const SkillRecord& record, std::string_view text);
std::string dis_gsub(const SpecialRecord& record, std::string_view text);

// The descriptions with their placeholders filled.
std::string getSkillDis(int skillId);
std::string getSpecialDis(int specialId);

}  // namespace game
