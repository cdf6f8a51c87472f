// The services as the platform builds them from its settings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.h"

namespace platform {
namespace {

// No store is named in the settings, so "google" follows from the android platform, and the store
// service then offers just that one. The browser may not open and audio records, as neither was
// set otherwise.
TEST(PlatformServicesTest, SettingsReachTheServices) {
    PlatformConfig c;
    c.devicePlatform = "android";
    c.deviceModel = "Pixel 7";
    c.uiLanguage = "zh-Hant";
    c.localeCountry = "TW";
    c.httpTimeoutSeconds = 5;
    Platform p(c);
    EXPECT_EQ(p.device().platformName(), "android");
    EXPECT_EQ(p.device().model(), "Pixel 7");
    EXPECT_EQ(p.device().targetAppStore(), "google");
    EXPECT_FALSE(p.device().isSimulator());
    EXPECT_EQ(p.device().uiLanguage(), "zh-Hant");
    EXPECT_EQ(p.device().localeCountry(), "TW");
    EXPECT_EQ(p.http().timeoutSeconds(), 5);
    EXPECT_FALSE(p.browser().mayOpen());
    EXPECT_STREQ(p.audio().backendName(), "recording");
    EXPECT_EQ(p.store().availableStores(), std::vector<std::string>{"google"});
}

TEST(PlatformServicesTest, DefaultsAreTheDesktopSimulator) {
    Platform p;
    EXPECT_TRUE(p.device().isSimulator());
    EXPECT_EQ(p.device().targetAppStore(), "none");
    EXPECT_EQ(p.http().timeoutSeconds(), 30);
    EXPECT_TRUE(p.alerts().open().empty());
}

// A purchase does not complete by itself: it opens an alert on the platform's own list and waits
// for an answer. The result reaches the listener as frames are stepped.
TEST(PlatformServicesTest, ASandboxPurchaseAnsweredThroughThePlatformsAlerts) {
    Platform p;
    std::vector<TransactionState> states;
    ASSERT_TRUE(p.store().init("apple", [&](const StoreTransaction& t) {
        states.push_back(t.state);
        // The listener finishes the transaction itself, and the purchase is then reported exactly
        // once.
        p.store().finishTransaction(t);
    }));
    p.store().purchase("jp.game.dia1");
    ASSERT_EQ(p.alerts().open().size(), 1u);
    EXPECT_EQ(p.alerts().open()[0].title, "Sandbox store");
    // Answer 2 is the one that leads to Purchased.
    ASSERT_TRUE(p.alerts().answer(2));
    p.stepFrames(2);
    EXPECT_EQ(states, std::vector<TransactionState>{TransactionState::Purchased});
}

// Each service is left with work pending, and no frame is stepped, so none of the callbacks may
// run, neither during these calls nor while the platform is torn down.
TEST(PlatformServicesTest, ClosingWithEverythingOpenIsClean) {
    auto p = std::make_unique<Platform>();
    bool called = false;
    p->alerts().show("t", "m", {"OK"}, [&](int) { called = true; });
    const auto f = p->textFields().create({}, [&](const TextInputEvent&) { called = true; });
    p->textFields().setFocus(f);
    p->textFields().type("x");
    const auto v = p->webViews().create(160, 260, 320, 440, [&](const WebUrlEvent&) {
        called = true;
        return true;
    });
    p->webViews().request(v, "https://game.example/");
    p->store().init("apple", [&](const StoreTransaction&) { called = true; });
    p->store().purchase("x");
    p->http().get("http://127.0.0.1:9/", [&](const HttpResult&) { called = true; });
    p->http().download("http://127.0.0.1:9/f", "f", [&](const DownloadEvent&) { called = true; });
    p->alerts().answer(1);
    // The reset must come while called is still alive: it is declared after p, so at the end of
    // the scope it would go first, leaving the callbacks with a dangling reference.
    p.reset();
    EXPECT_FALSE(called) << "nothing is delivered once the platform is gone";
}

}  // namespace
}  // namespace platform
