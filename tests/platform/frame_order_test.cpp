/*
 * Pins down what happens within a frame of Platform and in which order. A recording backend writes
 * to the same log as the listeners, so one list shows the whole sequence from polling to
 * presenting. Work that is injected or posted between frames is queued and takes effect when the
 * next frame is stepped. Other tests cover virtual time, the two ways in which run ends, and the
 * folders a Platform creates for itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

// A backend that records where the frame begins and ends.
class RecordingBackend : public Backend {
  public:
    // Keeps a reference to the caller's log, so the log has to outlive the backend.
    explicit RecordingBackend(std::vector<std::string>& log) : log_(log) {}
    const char* name() const override { return "recording"; }
    void pollInput(Platform&) override { log_.push_back("poll"); }
    void present(Platform&) override { log_.push_back("present"); }
    // The test sets the public flag, and run sees it through this method.
    bool quitRequested() const override { return quit; }
    bool quit = false;

  private:
    std::vector<std::string>& log_;
};

class FrameOrderTest : public ::testing::Test {
  protected:
    FrameOrderTest() {
        auto b = std::make_unique<RecordingBackend>(log);
        // The plain pointer is taken before the move hands ownership to the Platform. It stays
        // valid as long as p lives.
        backend = b.get();
        p = std::make_unique<Platform>(PlatformConfig{}, std::move(b));
    }
    // Declared before p so that it is destroyed after it: the backend owned by p refers to this
    // log.
    std::vector<std::string> log;
    RecordingBackend* backend = nullptr;
    std::unique_ptr<Platform> p;
};

TEST_F(FrameOrderTest, StepsRunInTheirOrder) {
    auto rect = p->stage().root()->newRect(160, 240, 320, 480);
    // The comma expression logs and then returns true, which marks the touch as consumed.
    rect->addTouchListener([&](const TouchEvent&) { return log.push_back("touch"), true; });
    p->addSystemListener([&](SystemEventType) { log.push_back("system"); });
    // A delay of 0 does not run the callback at once; it waits for the timer step of the next
    // frame, and the tween delay below works the same way.
    p->timers().performWithDelay(0, [&](const TimerEvent&) { log.push_back("timer"); });
    p->tweens().delay(0, [&] { log.push_back("tween"); });
    p->addFrameListener([&](const FrameEvent&) { log.push_back("frame"); });
    p->addServicePump([&] {
        log.push_back("pump");
        // The log holds seven entries when the pump first gets here, so the completion is posted.
        // Completions are drained after the pumps, which is why it still runs in this frame.
        if (log.size() < 12) p->postCompletion([&] { log.push_back("completion"); });
    });
    p->injectFingerDown(1, 10, 10);
    p->injectSystem(SystemEventType::Suspend);
    p->stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"poll", "touch", "system", "timer", "tween", "frame",
                                             "pump", "completion", "present"}));
}

TEST_F(FrameOrderTest, ListenersAddedOrRemovedDuringAFrame) {
    std::vector<std::string> calls;
    int second = 0;
    int third = p->addFrameListener([&](const FrameEvent&) { calls.push_back("third"); });
    int first = 0;
    // The variable first is declared beforehand because the listener captures it by reference to
    // remove itself. Its value is assigned before a frame can call the listener.
    first = p->addFrameListener([&](const FrameEvent& e) {
        calls.push_back("first " + std::to_string(e.frame));
        if (e.frame == 1) {
            // Added now: first called in the next frame. Removed now: not called again.
            second = p->addFrameListener([&](const FrameEvent&) { calls.push_back("second"); });
            p->removeFrameListener(first);
        }
    });
    p->removeFrameListener(third);
    p->stepFrames(2);
    // In frame 1 just the first listener runs, as third was removed before it began. In frame 2
    // the new listener runs alone. Changing the list during the calls must therefore neither skip
    // nor repeat one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second"}));
    p->removeFrameListener(second);
    p->stepFrame();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(FrameOrderTest, FrameEventsCarryVirtualTime) {
    std::vector<double> times;
    p->addFrameListener([&](const FrameEvent& e) { times.push_back(e.time); });
    p->stepFrames(3);
    ASSERT_EQ(times.size(), 3u);
    // The clock advances before the frame listeners run, so the first event carries one full step
    // of 1000 / 60 ms and the third carries 50 ms.
    EXPECT_DOUBLE_EQ(times[0], 1000.0 / 60);
    EXPECT_DOUBLE_EQ(times[2], 3000.0 / 60);
    EXPECT_DOUBLE_EQ(p->clock().nowMs(), 50);
}

TEST_F(FrameOrderTest, CompletionsPostedOutsideRunInTheNextFrame) {
    bool ran = false;
    p->postCompletion([&] { ran = true; });
    // Posting only queues the callback; running it right here would call into the poster before it
    // had returned.
    EXPECT_FALSE(ran);
    p->stepFrame();
    EXPECT_TRUE(ran);
}

TEST_F(FrameOrderTest, InjectedTapIsProcessedInTheNextFrame) {
    auto rect = p->stage().root()->newRect(160, 240, 320, 480);
    int taps = 0;
    rect->addTapListener([&](const TapEvent&) { return ++taps, true; });
    p->injectTap(100, 100);
    EXPECT_EQ(taps, 0);
    p->stepFrame();
    EXPECT_EQ(taps, 1);
}

TEST_F(FrameOrderTest, SystemEventsAndRunUntilExit) {
    std::vector<SystemEventType> got;
    p->addSystemListener([&](SystemEventType t) { got.push_back(t); });
    p->injectSystem(SystemEventType::Suspend);
    p->injectSystem(SystemEventType::Resume);
    p->addFrameListener([&](const FrameEvent& e) {
        if (e.frame == 5) p->exit(3);
    });
    // The code given to exit becomes the result of run. The frame in which it was asked for counts
    // as the fifth, and no further frame begins.
    EXPECT_EQ(p->run(), 3);
    EXPECT_EQ(p->clock().frame(), 5u);
    // Leaving through exit(3) sends no Exit event to the listeners, unlike a quit that comes from
    // the backend.
    EXPECT_EQ(got,
              (std::vector<SystemEventType>{SystemEventType::Suspend, SystemEventType::Resume}));
}

TEST_F(FrameOrderTest, BackendQuitSendsExit) {
    std::vector<SystemEventType> got;
    p->addSystemListener([&](SystemEventType t) { got.push_back(t); });
    p->addFrameListener([&](const FrameEvent& e) {
        if (e.frame == 2) backend->quit = true;
    });
    // A quit from the backend ends the run with code 0 and tells the listeners through an Exit
    // event.
    EXPECT_EQ(p->run(), 0);
    EXPECT_EQ(got, std::vector<SystemEventType>{SystemEventType::Exit});
}

TEST(PlatformFolders, FreshTemporaryFoldersAreMadeAndCleanedUp) {
    // The paths are copied out, because they are needed after the Platform and its Files are gone.
    std::filesystem::path docs, tmp;
    {
        Platform p;
        docs = p.files().root(BaseDir::Documents);
        tmp = p.files().root(BaseDir::Temporary);
        EXPECT_TRUE(std::filesystem::is_directory(docs));
        EXPECT_TRUE(std::filesystem::is_directory(tmp));
        EXPECT_NE(docs, tmp);
        // Leaves a file behind, so the clean-up has to delete a folder that is not empty.
        EXPECT_TRUE(p.files().write("a", "x", BaseDir::Documents));
        // A second Platform alive at the same time must get a folder of its own, or one would
        // delete the other's files on its way out.
        Platform other;
        EXPECT_NE(other.files().root(BaseDir::Documents), docs);
    }
    EXPECT_FALSE(std::filesystem::exists(docs));
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST(PlatformFolders, GivenFoldersAreKept) {
    const auto dir = std::filesystem::temp_directory_path() / "platform-test-given-docs";
    // The folder has a fixed name, so leftovers of an earlier run are cleared before the test
    // relies on it.
    std::filesystem::remove_all(dir);
    {
        PlatformConfig c;
        // The nested folder does not exist yet. The Platform has to create it, since write makes
        // no parents, but it must not delete a folder that the caller chose.
        c.documentsDir = dir / "nested";
        Platform p(c);
        EXPECT_TRUE(p.files().write("keep", "1", BaseDir::Documents));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "keep"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
