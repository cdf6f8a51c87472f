#pragma once

// A character's full art, or its stand-in frame when the picture cannot be loaded.

#include <memory>

#include "core/image_load.h"
#include "platform/display.h"

namespace game {

// The art's own size, at its full resolution.
inline constexpr double kCharaArtWidth = 200;
inline constexpr double kCharaArtHeight = 260;

// Where the group's origin lies on the art.
enum class CharaArtAnchor { Centre, Foot };

// A new group in `parent` holding the art "image/document/chara_b/" + no + ".png" at its full
// resolution (callers scale the group). A picture that cannot be loaded gives the unit's stand-in
// frame of the same size instead, with its name and rarity stars, never a blank box; the group's
// child is then named "charaArtFrame", else "charaArtImage".
std::shared_ptr<platform::Group> setCharaArt(const DrawEnv& env, platform::Group& parent, int no,
                                             CharaArtAnchor anchor = CharaArtAnchor::Centre);

// Tints every part of the art (the silhouette of a unit not met yet).
void tintCharaArt(platform::Group& art, double r, double g, double b);

}  // namespace game
