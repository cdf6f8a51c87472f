/*
 * Checks that a device answers from its configuration alone: platform, model, store, language and
 * country. Texture memory and the status bar are plain state that the caller sets and reads back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/device.h"

namespace platform {
namespace {

TEST(DeviceQueryTest, PlatformModelAndStoreFollowTheSetting) {
    struct Case {
        DeviceConfig config;
        const char* platform;
        const char* model;
        const char* store;
        bool simulator;
    };
    // The settings are platform, model, store, language and country. An empty model or store takes
    // the platform's default, so android gives "Android" and "google", while a named store such as
    // amazon wins over it. An unknown store becomes "none" without changing the platform.
    const std::vector<Case> cases = {
        {{"android", "", "", "ja", "JP"}, "android", "Android", "google", false},
        {{"ios", "iPhone15,2", "", "ja", "JP"}, "ios", "iPhone15,2", "apple", false},
        {{"simulator", "", "", "ja", "JP"}, "simulator", "Simulator", "none", true},
        {{"android", "", "amazon", "ja", "JP"}, "android", "Android", "amazon", false},
        // Unknown names fall back rather than mislead the game.
        {{"windows", "", "", "ja", "JP"}, "simulator", "Simulator", "none", true},
        {{"ios", "", "steam", "ja", "JP"}, "ios", "iPhone", "none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.platform + "/" + c.config.appStore);
        const Device d(c.config);
        EXPECT_EQ(d.platformName(), c.platform);
        EXPECT_EQ(d.model(), c.model);
        EXPECT_EQ(d.targetAppStore(), c.store);
        EXPECT_EQ(d.isSimulator(), c.simulator);
    }
}

TEST(DeviceQueryTest, LanguageCountryAndTextureMemory) {
    Device d({"ios", "", "", "zh-Hans", "CN"});
    EXPECT_EQ(d.uiLanguage(), "zh-Hans");
    EXPECT_EQ(d.localeCountry(), "CN");
    EXPECT_EQ(d.textureMemoryUsed(), 0u);
    // 4u << 20 is 4,194,304, or 4 MiB; the device reports the figure it was given.
    d.setTextureMemoryUsed(4u << 20);
    EXPECT_EQ(d.textureMemoryUsed(), 4u << 20);
    EXPECT_FALSE(d.statusBarHidden());
    d.hideStatusBar();
    EXPECT_TRUE(d.statusBarHidden());
    d.showStatusBar();
    EXPECT_FALSE(d.statusBarHidden());
}

}  // namespace
}  // namespace platform
