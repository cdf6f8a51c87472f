// One frame of the engine with a busy scene: 2,000 display objects and 500
// tweens that keep running (each restarts when it completes).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;

struct Scene {
    Platform p;
    std::vector<std::shared_ptr<Rect>> rects;
    std::function<void(std::size_t)> start;

    Scene() {
        // 100 groups of 19 rectangles: 2,000 objects with the groups.
        for (int g = 0; g < 100; ++g) {
            auto group = p.stage().root()->newGroup();
            group->x = (g % 10) * 32.0;
            group->y = (g / 10) * 48.0;
            for (int i = 0; i < 19; ++i) {
                auto r = group->newRect(i % 5 * 6.0, i / 5 * 10.0, 5, 8);
                if (i % 4 == 0) r->addTouchListener([](const TouchEvent&) { return false; });
                rects.push_back(r);
            }
        }
        start = [this](std::size_t i) {
            TweenParams tp;
            tp.props = {{"x", rects[i]->x + 10}, {"alpha", 0.5}};
            tp.time = 300 + static_cast<double>(i % 7) * 100;
            tp.easing = i % 2 ? Easing::OutQuad : Easing::ContinuousLoop;
            tp.onComplete = [this, i] { start(i); };
            p.tweens().to(rects[i], tp);
        };
        for (std::size_t i = 0; i < 500; ++i) start(i * 3);
        p.addFrameListener([](const FrameEvent&) {});
        p.stepFrames(5);
    }
};

void BM_FrameStep(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.p.stepFrame();
    state.counters["tweens"] = static_cast<double>(s.p.tweens().count());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

// The same with a finger dragged across the scene every frame (a full hit test).
void BM_FrameStepWithDrag(benchmark::State& state) {
    Scene s;
    s.p.injectFingerDown(1, 160, 240);
    double x = 0;
    for (auto _ : state) {
        x = x >= 320 ? 0 : x + 3;
        s.p.injectFingerMove(1, x, 240);
        s.p.stepFrame();
    }
}
BENCHMARK(BM_FrameStepWithDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
