#include "platform/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_fixtures.h"

namespace platform {
namespace {

// The backend on SDL's dummy video driver: a window that exists only in
// memory, fed with synthetic events.
class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SdlBackendOptions o;
        o.width = 640;  // the stage fits 1:1 with 160-point bars left and right
        o.height = 480;
        o.pace = false;
        auto b = makeSdlBackend(o);
        if (!b) GTEST_SKIP() << "SDL's dummy video driver is not available";
        sdl = b.get();
        PlatformConfig c;
        c.resourceDir = res.path();
        p = std::make_unique<Platform>(c, std::move(b));
        p->stage().addRuntimeTouchListener([this](const TouchEvent& e) {
            touches.push_back(e);
            return true;
        });
        p->addSystemListener([this](SystemEventType t) { system.push_back(t); });
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    }
    void TearDown() override {
        p.reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    testing::TempDir res;
    SdlBackend* sdl = nullptr;
    std::unique_ptr<Platform> p;
    std::vector<TouchEvent> touches;
    std::vector<SystemEventType> system;
};

TEST_F(SdlBackendTest, MouseIsFingerZeroInStagePoints) {
    mouse(SDL_MOUSEMOTION, 300, 300);  // no button: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 170, 20);
    mouse(SDL_MOUSEMOTION, 180, 30);
    mouse(SDL_MOUSEBUTTONUP, 190, 40);
    p->stepFrame();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches[0].id, 0);
    EXPECT_DOUBLE_EQ(touches[0].x, 10);
    EXPECT_DOUBLE_EQ(touches[0].y, 20);
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(touches[1].x, 20);
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(touches[2].x, 30);
    EXPECT_DOUBLE_EQ(touches[2].yStart, 20);
    EXPECT_EQ(sdl->windowToStage(320, 240).x, 160);
}

TEST_F(SdlBackendTest, MinimisingSuspendsAndRestoringResumes) {
    p->stepFrame();
    const auto drawn = sdl->framesPresented();
    EXPECT_EQ(drawn, 1u);
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    p->stepFrame();
    window(SDL_WINDOWEVENT_MINIMIZED);
    p->stepFrame();
    EXPECT_TRUE(sdl->suspended());
    EXPECT_EQ(system, (std::vector<SystemEventType>{SystemEventType::Suspend}));
    EXPECT_EQ(touches.back().phase, TouchPhase::Cancelled);  // the press does not survive
    EXPECT_EQ(sdl->framesPresented(), drawn + 1);            // nothing drawn while away
    window(SDL_WINDOWEVENT_RESTORED);
    p->stepFrame();  // waits for the restore, then runs
    EXPECT_FALSE(sdl->suspended());
    EXPECT_EQ(system,
              (std::vector<SystemEventType>{SystemEventType::Suspend, SystemEventType::Resume}));
    EXPECT_EQ(sdl->framesPresented(), drawn + 2);
}

TEST_F(SdlBackendTest, HooksSeeEventsFirst) {
    std::vector<Uint32> seen;
    const int id = p->backend().addEventHook([&](const void* ev) {
        const auto& e = *static_cast<const SDL_Event*>(ev);
        seen.push_back(e.type);
        return e.type == SDL_MOUSEBUTTONDOWN;  // used up: never a touch
    });
    ASSERT_NE(id, 0);
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    p->stepFrame();
    EXPECT_TRUE(touches.empty());
    EXPECT_FALSE(seen.empty());
    p->backend().removeEventHook(id);
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    p->stepFrame();
    EXPECT_EQ(touches.size(), 1u);
}

TEST_F(SdlBackendTest, AHookRemovedByAnEarlierOneIsNotCalled) {
    int second = 0;
    int secondCalls = 0;
    p->backend().addEventHook([&](const void*) {
        p->backend().removeEventHook(second);
        return false;
    });
    second = p->backend().addEventHook([&](const void*) {
        ++secondCalls;
        return false;
    });
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    p->stepFrame();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(touches.size(), 1u);
}

TEST_F(SdlBackendTest, QuitEndsTheRunWithOneExit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    p->run();
    EXPECT_TRUE(sdl->quitRequested());
    EXPECT_EQ(system, (std::vector<SystemEventType>{SystemEventType::Exit}));
}

}  // namespace
}  // namespace platform
