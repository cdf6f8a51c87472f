/*
 * Works out from the path text alone which file an image is read from and in which base folder.
 */
#include "core/image_path.h"

namespace game {

ImageSource setImagePath(std::string_view path, bool localised, std::string_view langMaster,
                         bool android) {
    ImageSource source{std::string(path), platform::BaseDir::Resource};
    static constexpr std::string_view kPng = ".png";
    if (localised && langMaster != "ja" && path.ends_with(kPng)) {
        source.path = std::string(path.substr(0, path.size() - kPng.size())) + "_" +
                      std::string(langMaster) + std::string(kPng);
    }
    // Comes after the language step, which needs the .png ending: a localised image/document/a.png
    // in "en" becomes a_en.png, then a_en.png.txt on Android.
    if (source.path.find("image/document/") != std::string::npos) {
        if (android) source.path += ".txt";
        source.base = platform::BaseDir::Documents;
    }
    return source;
}

}  // namespace game
