#pragma once

// The switches for sound effects and music, saved in "seVol" and "bgmVol" and heard at once.

#include <memory>

#include "platform/platform.h"

namespace game {

class Game;

// The switches of one panel; each is replaced by a new group on every redraw.
struct SoundOptions {
    std::shared_ptr<platform::Group> setSE;
    std::shared_ptr<platform::Group> setBGM;
};

// Shows the panel centred at (160, y) in `group`: the effect switch at (110, y + 10) flips the
// effect volume between 1 and 0; the music switch at (210, y + 10) flips the music volume
// between 0 and its default, and the music now playing takes it at once. Each press saves its
// file and draws its switch anew. The returned handle follows the redraws.
std::shared_ptr<SoundOptions> makeOption(Game& game, const std::shared_ptr<platform::Group>& group,
                                         double y);

}  // namespace game
