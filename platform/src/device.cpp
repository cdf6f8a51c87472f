/*
 * Normalises the device settings once, at construction. Unknown platform and store names are
 * replaced with a warning, and an empty model or store is filled in from the platform. The
 * platform is settled first because both defaults depend on it.
 */
#include "platform/device.h"

#include "platform/log.h"

namespace platform {

Device::Device(DeviceConfig config) : config_(std::move(config)) {
    const std::string& p = config_.platform;
    if (p != "android" && p != "ios" && p != "simulator") {
        logWarn("device: unknown platform \"" + p + "\", using \"simulator\"");
        config_.platform = "simulator";
    }
    if (config_.model.empty()) {
        config_.model = config_.platform == "android" ? "Android"
                        : config_.platform == "ios"   ? "iPhone"
                                                      : "Simulator";
    }
    std::string& store = config_.appStore;
    // An empty store is a request for the default and gives no warning; an unknown platform has
    // become "simulator" by now and leads to "none".
    if (store.empty()) {
        store = config_.platform == "android" ? "google"
                : config_.platform == "ios"   ? "apple"
                                              : "none";
    } else if (store != "apple" && store != "google" && store != "amazon" && store != "none") {
        logWarn("device: unknown app store \"" + store + "\", using \"none\"");
        store = "none";
    }
}

}  // namespace platform
