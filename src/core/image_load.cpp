/*
 * Loads pictures and puts them into display groups, falling back to a white picture when loading
 * fails. loadImage resolves the path through setImagePath and always returns an image object
 * without a parent; setImage adds it to a group, and placeImage also sets position and scale.
 */
#include "core/image_load.h"

#include "core/image_path.h"
#include "platform/log.h"

namespace game {

DeviceKind deviceKindFromName(std::string_view platformName) {
    if (platformName == "android") return DeviceKind::Android;
    if (platformName == "ios") return DeviceKind::IOS;
    return DeviceKind::Simulator;
}

std::shared_ptr<platform::Image> setImage(const DrawEnv& env, platform::Group& parent,
                                          std::string_view path, bool localised) {
    auto image = loadImage(env, path, localised);
    // A removed parent takes no children: what it gets is removed at once.
    if (!parent.exists()) return parent.newImage(image->path(), image->base());
    parent.insert(image);
    return image;
}

std::shared_ptr<platform::Image> loadImage(const DrawEnv& env, std::string_view path,
                                           bool localised) {
    // Only the Android kind asks for the extra suffix; the simulator and iOS read the plain name.
    const ImageSource source =
        setImagePath(path, localised, env.langMaster, env.device == DeviceKind::Android);
    auto& images = env.stage().images();
    if (auto data = images.load(source.path, source.base))
        return std::make_shared<platform::Image>(&env.stage(), source.path, source.base, data);
    // The key contains the resolved path, so each missing picture has a warning of its own.
    platform::Log::get().once(platform::LogLevel::Warn, "setImage:" + source.path,
                              "image not found, shown white: " + source.path);
    // The replacement is built with its own path and base, not those of the picture asked for.
    const std::string white(kMissingImage);
    return std::make_shared<platform::Image>(&env.stage(), white, platform::BaseDir::Resource,
                                             images.load(white, platform::BaseDir::Resource));
}

std::shared_ptr<platform::Group> newDetachedGroup(const DrawEnv& env) {
    return std::make_shared<platform::Group>(&env.stage());
}

std::shared_ptr<platform::Image> placeImage(const DrawEnv& env, platform::Group& parent,
                                            std::string_view path, double x, double y,
                                            double scale) {
    // The localised flag keeps its default, so placed pictures use the same name in every
    // language.
    auto img = setImage(env, parent, path);
    img->x = x;
    img->y = y;
    // At 0.5 a picture of 200 by 100 covers 100 by 50 on its parent.
    img->xScale = img->yScale = scale;
    return img;
}

}  // namespace game
