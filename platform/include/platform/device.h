#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct DeviceConfig {
    std::string platform = "simulator";  // "android", "ios" or "simulator"
    std::string model;                   // empty: a name for the platform
    // "apple", "google", "amazon" or "none"; empty: the platform's own store
    std::string appStore;
    std::string language = "ja";  // UI language code
    std::string country = "JP";   // locale country code
};

// What the game may ask of the device it believes it runs on; chosen at
// start, since a desktop build stands in for the phones.
class Device {
  public:
    explicit Device(DeviceConfig config = {});

    const std::string& platformName() const { return config_.platform; }
    const std::string& model() const { return config_.model; }
    bool isSimulator() const { return config_.platform == "simulator"; }
    const std::string& targetAppStore() const { return config_.appStore; }
    const std::string& uiLanguage() const { return config_.language; }
    const std::string& localeCountry() const { return config_.country; }

    // Bytes of texture memory in use, as the renderer reports it.
    std::uint64_t textureMemoryUsed() const { return textureMemory_; }
    void setTextureMemoryUsed(std::uint64_t bytes) { textureMemory_ = bytes; }

    // The desktop has no status bar: the stand-in keeps whether it is hidden, as a phone
    // would, which shows it again when the app goes to the background.
    void hideStatusBar() { statusBarHidden_ = true; }
    void showStatusBar() { statusBarHidden_ = false; }
    bool statusBarHidden() const { return statusBarHidden_; }

  private:
    DeviceConfig config_;
    std::uint64_t textureMemory_ = 0;
    bool statusBarHidden_ = false;
};

}  // namespace platform
