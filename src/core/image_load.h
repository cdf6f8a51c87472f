#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace game {

// The device the game presents. Text layout and the names of downloaded
// files depend on it; the desktop simulator is laid out as Android but keeps
// the plain file names.
enum class DeviceKind { Simulator, Android, IOS };

// "android", "ios" or "simulator" (the platform's device names); anything
// else counts as the simulator.
DeviceKind deviceKindFromName(std::string_view platformName);

// What the drawing functions need of the running game.
struct DrawEnv {
    platform::Platform& platform;
    DeviceKind device = DeviceKind::Simulator;
    std::string langMaster = "ja";

    platform::Stage& stage() const { return platform.stage(); }
    platform::Tweens& tweens() const { return platform.tweens(); }
};

// A new image on top of `parent`, at its full resolution (art is drawn at
// double resolution; callers show it at scale 0.5). The path follows the
// setImage rule (localised names, downloaded assets in the documents folder);
// an image that cannot be loaded is replaced by "image/ui/white.png".
std::shared_ptr<platform::Image> setImage(const DrawEnv& env, platform::Group& parent,
                                          std::string_view path, bool localised = false);

// setImage at (x, y) of the parent, at the art's usual scale 0.5 unless given.
std::shared_ptr<platform::Image> placeImage(const DrawEnv& env, platform::Group& parent,
                                            std::string_view path, double x, double y,
                                            double scale = 0.5);

// The same image with no parent yet, for functions that hand a new image to
// their caller.
std::shared_ptr<platform::Image> loadImage(const DrawEnv& env, std::string_view path,
                                           bool localised = false);

// A group that belongs to no parent yet, for functions that hand a new
// group to their caller.
std::shared_ptr<platform::Group> newDetachedGroup(const DrawEnv& env);

}  // namespace game
