// The launch: globals, language, letterbox frame, store wrapper, server
// clock (with its retries), the first screen, and suspend and resume.
#include "core/startup.h"

#include <gtest/gtest.h>

#include "core/store_info.h"
#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::RecordingView;

// The server sends its clock as plain decimal text, in seconds; the tests compare it with the
// number 1700000000.
constexpr const char* kClock = "1700000000";

// Languages come both as codes and as native names. The codes zh-Hans and zh-Hant decide by
// themselves, while 中文 needs the country: CN gives zHs, and TW or no country gives zHt. Other
// languages fall back to ja, and the simulator gives ja even for zh-Hans.
TEST(LangMaster, ChosenFromTheUiLanguageAndCountry) {
    struct Case {
        const char* language;
        const char* country;
        bool simulator;
        const char* lang;
    };
    const Case cases[] = {
        {"ja", "JP", false, "ja"},       {"日本語", "JP", false, "ja"},
        {"zh-Hans", "CN", false, "zHs"}, {"zh-Hant", "TW", false, "zHt"},
        {"中文", "CN", false, "zHs"},    {"中文", "TW", false, "zHt"},
        {"中文", "", false, "zHt"},      {"en", "US", false, "ja"},
        {"", "", false, "ja"},           {"zh-Hans", "CN", true, "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.country);
        EXPECT_EQ(chooseLangMaster(c.language, c.country, c.simulator), c.lang);
    }
}

// Holds a game with a recording logo screen but does not launch it, so a test can queue server
// replies and spoil globals before calling run. The member f has to be declared before logo,
// because logo refers to a view that f creates.
class StartupTest : public ::testing::Test {
  protected:
    explicit StartupTest(platform::PlatformConfig config = testing::headlessConfig())
        : f(std::move(config)), logo(f.addView("mode_logo")) {}

    void run() {
        startup = std::make_unique<Startup>(f.game());
        startup->run();
    }
    std::int64_t clock() { return f.game().state.TimeMaster; }
    // Counts every clock request sent so far, resends included, by its body. Requests for anything
    // else do not disturb the count.
    std::size_t clockRequests() {
        std::size_t n = 0;
        for (const auto& s : f.http().sent()) n += s.body == "getTime" ? 1 : 0;
        return n;
    }

    GameFixture f;
    RecordingView& logo;
    std::unique_ptr<Startup> startup;
};

TEST_F(StartupTest, SetsTheGlobalsAndOpensTheLogo) {
    // The globals get wrong values first, so the checks after the launch show that it sets them
    // and does not merely leave defaults in place.
    f.game().state.AID = 9;
    f.game().ui.TOUCH_EFF = false;
    f.http().queueReply(kClock);
    run();
    EXPECT_EQ(f.game().state.AID, 0);
    // The reply is queued, but no frame has run yet, so the clock still stands at 0.
    EXPECT_EQ(clock(), 0);
    EXPECT_TRUE(f.game().ui.TOUCH_EFF);
    EXPECT_EQ(f.game().state.PARTY_MAX, 3);
    EXPECT_EQ(f.game().state.LangMaster, "ja");
    EXPECT_EQ(f.gm().nextView(), &logo);
    f.frames(8);
    EXPECT_EQ(f.gm().nowView(), &logo);
    ASSERT_EQ(logo.posts.size(), 1u);
    EXPECT_EQ(logo.posts[0], Post::object());
    // Touches now reach the scene manager.
    f.frames(10);
    f.p().injectTap(160, 240);
    f.frames(1);
    EXPECT_FALSE(logo.touches.empty());
}

TEST_F(StartupTest, TheFrameCoversWhatLiesOutsideTheStage) {
    run();
    const auto& frame = f.game().gameFrontFrame;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->parent(), f.p().stage().root().get());
    // Above every layer of the scene manager.
    EXPECT_GT(frame->indexInParent(), f.gm().slideBlocker()->indexInParent());
    ASSERT_EQ(frame->numChildren(), 3);
    // Each bar is 100 high: one spans y from -100 to 0 above the stage, the other 480 to 580 below
    // it. Both take touches and taps, so nothing under them reacts.
    const double tops[] = {-100, 480};
    for (int i = 1; i <= 2; ++i) {
        const auto bar = frame->child(i);
        const auto b = bar->stageBounds();
        EXPECT_DOUBLE_EQ(b.xMin, 0);
        EXPECT_DOUBLE_EQ(b.xMax, 480);
        EXPECT_DOUBLE_EQ(b.yMin, tops[i - 1]);
        EXPECT_DOUBLE_EQ(b.yMax, tops[i - 1] + 100);
        EXPECT_TRUE(bar->hasTouchListeners());
        EXPECT_TRUE(bar->hasTapListeners());
    }
    const auto image = std::static_pointer_cast<platform::Image>(frame->child(3));
    EXPECT_EQ(image->path(), "image/frame.png");
    EXPECT_DOUBLE_EQ(image->x, 160);
    EXPECT_DOUBLE_EQ(image->y, 240);
    EXPECT_DOUBLE_EQ(image->xScale, 1);
}

TEST_F(StartupTest, TheStoreWrapperLoadsItsProducts) {
    run();
    StoreInfo& store = f.game().store;
    EXPECT_EQ(store.store, "platform");
    ASSERT_TRUE(store.currentProductList);
    EXPECT_EQ(*store.currentProductList, store.appleProductList);
    EXPECT_EQ(store.currentProductList->size(), 7u);
    // The product list is still being loaded right after the launch. The answer comes with the
    // next frame, which clears this flag and fills the valid list.
    EXPECT_TRUE(store.isUpdateValidProduct());
    EXPECT_TRUE(store.allIsProc());
    f.frames(1);
    EXPECT_FALSE(store.isUpdateValidProduct());
    EXPECT_EQ(store.validProductList.size(), 7u);
    EXPECT_TRUE(store.invalidProductList.empty());
}

TEST_F(StartupTest, TheClockTicksOncePerSecondFromTheServersAnswer) {
    f.http().queueReply(kClock);
    run();
    // The answer arrives in the first frame; the timer starts there.
    f.frames(1);
    ASSERT_EQ(clock(), 1700000000);
    // A second is 60 frames. After 59 the clock has not moved, and the 60th adds 1; the 600 frames
    // after that add 10 more without asking the server again.
    f.frames(59);
    EXPECT_EQ(clock(), 1700000000);
    f.frames(1);
    EXPECT_EQ(clock(), 1700000001);
    f.frames(600);
    EXPECT_EQ(clock(), 1700000011);
    EXPECT_EQ(clockRequests(), 1u);
}

TEST_F(StartupTest, AFailedLaunchClockIsAskedAgainUntilItAnswers) {
    // The first request and its four resends fail; so does an answer that
    // is not a number.
    for (int i = 0; i < 5; ++i) f.http().queueFailure();
    run();
    f.frames(10);
    EXPECT_EQ(clockRequests(), 5u);
    EXPECT_EQ(clock(), 0);
    EXPECT_TRUE(startup->clock().retryPending());
    f.http().queueReply("NoData");
    // The retry comes within 180 frames, or 3 seconds. The answer NoData is a successful request
    // with an unusable body, so it costs one request and no resends, and another retry follows.
    f.frames(180);
    EXPECT_EQ(clockRequests(), 6u);
    EXPECT_EQ(clock(), 0);
    f.http().queueReply(kClock);
    f.frames(180);
    EXPECT_EQ(clockRequests(), 7u);
    EXPECT_EQ(clock(), 1700000000);
    EXPECT_TRUE(startup->clock().running());
    EXPECT_FALSE(startup->clock().retryPending());
    f.frames(60);
    EXPECT_EQ(clock(), 1700000001);
}

// The fraction is cut off, so 1700000000.9 reads as 1700000000. Zero, negative numbers, exponents,
// empty text and a number too large for 64 bits give no clock, and neither does a failed request.
TEST(ServerClockReply, OnlyAPositiveDecimalNumberIsAClock) {
    struct Case {
        HttpResult result;
        std::optional<std::int64_t> clock;
    };
    const Case cases[] = {
        {{false, "1700000000", 200, {}, {}}, 1700000000},
        {{false, "1700000000.9", 200, {}, {}}, 1700000000},
        {{false, "0", 200, {}, {}}, std::nullopt},
        {{false, "-5", 200, {}, {}}, std::nullopt},
        {{false, "NoData", 200, {}, {}}, std::nullopt},
        {{false, "17e8", 200, {}, {}}, std::nullopt},
        {{false, "99999999999999999999", 200, {}, {}}, std::nullopt},
        {{false, "", 200, {}, {}}, std::nullopt},
        {{true, "", 0, {}, "refused"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.response);
        EXPECT_EQ(ServerClock::readClock(c.result), c.clock);
    }
}

TEST_F(StartupTest, SuspendPutsUpAVeilAndResumeReadsTheClockAgain) {
    f.http().queueReply(kClock);
    run();
    f.frames(30);
    // The recording view reports system events as handled only when told to.
    logo.takesSystem = true;
    f.p().injectSystem(platform::SystemEventType::Suspend);
    f.frames(1);
    EXPECT_EQ(logo.systems,
              std::vector<platform::SystemEventType>{platform::SystemEventType::Suspend});
    const auto veil = startup->suspendRect();
    ASSERT_TRUE(veil && veil->exists());
    const auto b = veil->stageBounds();
    // The veil reaches from -100 to 580 both ways, 680 in all, so it covers the letterbox bars
    // too. It also lies above the frame, as its index shows.
    EXPECT_DOUBLE_EQ(b.xMin, -100);
    EXPECT_DOUBLE_EQ(b.yMin, -100);
    EXPECT_DOUBLE_EQ(b.width(), 680);
    EXPECT_DOUBLE_EQ(b.height(), 680);
    EXPECT_EQ(veil->fill, (platform::Color{0, 0, 0, 150}));
    EXPECT_GT(veil->indexInParent(), f.game().gameFrontFrame->indexInParent());
    // Earlier touches are dropped, so the empty list after the tap can only mean that the veil
    // caught it.
    logo.touches.clear();
    f.p().injectTap(160, 240);
    f.frames(1);
    EXPECT_TRUE(logo.touches.empty());

    // The old value is kept to show that the clock was already running before the resume replaced
    // it.
    const std::int64_t before = clock();
    f.http().queueReply("1800000000");
    f.p().injectSystem(platform::SystemEventType::Resume);
    f.frames(1);
    EXPECT_FALSE(veil->exists());
    EXPECT_FALSE(startup->suspendRect());
    f.frames(2);
    EXPECT_EQ(clock(), 1800000000);
    EXPECT_GT(before, 0);

    // A failed request on resume keeps the running clock.
    for (int i = 0; i < 5; ++i) f.http().queueFailure();
    // Both events arrive before the next frame, so the suspend and the resume are handled
    // together. All five tries for the clock then fail.
    f.p().injectSystem(platform::SystemEventType::Suspend);
    f.p().injectSystem(platform::SystemEventType::Resume);
    f.frames(60);
    // The clock went from 1800000000 to 1800000001 by its own ticks. A running clock needs no
    // retry, unlike one that the launch failed to get.
    EXPECT_EQ(clock(), 1800000001);
    EXPECT_FALSE(startup->clock().retryPending());
}

TEST_F(StartupTest, ASuspendDuringAFadeShowsTheVeilOnly) {
    f.http().queueReply(kClock);
    run();
    logo.takesSystem = true;
    // Three frames in, the change to the logo is still running and the scene manager is busy, so
    // the screen gets no system event. The veil does not depend on the screen and goes up anyway.
    f.frames(3);
    ASSERT_TRUE(f.gm().busy());
    f.p().injectSystem(platform::SystemEventType::Suspend);
    f.frames(1);
    EXPECT_TRUE(logo.systems.empty());
    EXPECT_TRUE(startup->suspendRect());
}

TEST_F(StartupTest, AResumeAnswerStartsAClockTheLaunchCouldNotGet) {
    for (int i = 0; i < 5; ++i) f.http().queueFailure();
    run();
    f.frames(10);
    ASSERT_TRUE(startup->clock().retryPending());
    // This reply is for the request made by the resume, which comes before the waiting retry is
    // due.
    f.http().queueReply(kClock);
    f.p().injectSystem(platform::SystemEventType::Resume);
    f.frames(3);
    EXPECT_EQ(clock(), 1700000000);
    EXPECT_TRUE(startup->clock().running());
    EXPECT_FALSE(startup->clock().retryPending());
    f.frames(60);
    EXPECT_EQ(clock(), 1700000001);
    f.frames(600);
    // Five failed tries and one on resume make 6. The 660 frames run since then are far longer
    // than the 180 of a retry, so the resume cancelled it.
    EXPECT_EQ(clockRequests(), 6u);
}

class AndroidStartupTest : public StartupTest {
  protected:
    // Static, because it is called to build the argument for the base class, before there is an
    // object to call it on.
    static platform::PlatformConfig config() {
        auto c = testing::headlessConfig();
        c.devicePlatform = "android";
        c.uiLanguage = "中文";
        c.localeCountry = "CN";
        c.appStore = "amazon";
        return c;
    }
    AndroidStartupTest() : StartupTest(config()) {}
};

// The same launch with an Android configuration: 中文 with CN gives zHs, and the amazon store
// selects its own name and product list.
TEST_F(AndroidStartupTest, ADeviceTakesItsLanguageAndAnAmazonBuildItsStore) {
    run();
    EXPECT_EQ(f.game().state.LangMaster, "zHs");
    EXPECT_EQ(f.game().store.store, "amazon");
    ASSERT_TRUE(f.game().store.currentProductList);
    EXPECT_EQ(*f.game().store.currentProductList, f.game().store.amazonProductList);
}

}  // namespace
}  // namespace game
