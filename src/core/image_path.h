#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace game {

// Shown in place of any image that cannot be loaded.
inline constexpr std::string_view kMissingImage = "image/ui/white.png";

// Where an image path is read from.
struct ImageSource {
    std::string path;
    platform::BaseDir base = platform::BaseDir::Resource;
    bool operator==(const ImageSource&) const = default;
};

// The path rule of setImage: a localised image outside "ja" ends in
// "_" + language + ".png"; a path under "image/document/" is a downloaded
// asset in the documents folder, stored with an extra ".txt" on Android;
// anything else comes from the resources.
ImageSource setImagePath(std::string_view path, bool localised, std::string_view langMaster,
                         bool android);

}  // namespace game
