#pragma once

// Runs one action script on a small headless field, frame by frame on the virtual clock,
// recording what it struck, the sprites it put up and when it called done.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "battle/battle_fixture.h"
#include "core/script_registry.h"
#include "platform/display.h"
#include "screens/battle/battle_screen.h"

namespace game::testing {

struct ScriptRun {
    bool found = false;  // the module is registered and has a body
    bool returned = false;
    int doneCalls = 0;
    std::optional<double> doneAtMs;  // from the call of func to the first call of done
    std::vector<StrikeCall> strikes;
    std::vector<double> strikeAtMs;  // per strike: the frame it was recorded in, from the call
    // Every object that appeared in the effect group or the unit's group during the run, in
    // the order they were first seen (removed ones included).
    std::vector<platform::ObjectPtr> sprites;
};

class ScriptHarness : public BattleFixture {
    struct DoneLog {
        int calls = 0;
        std::optional<double> atMs;
    };

  public:
    ScriptHarness() { openMap(10); }

    // Calls the func and steps frames until done has been called and settleMs more have passed
    // (late effects and a second done are still caught), or until limitMs. atFrame, when given,
    // runs after every frame with the time since the call (a test may kill the unit there).
    ScriptRun run(const ScriptRegistry& registry, std::string_view name, BattleUnit& unit,
                  double limitMs = 10000, double settleMs = 1000,
                  const std::function<void(double)>& atFrame = nullptr) {
        ScriptRun out;
        const ActionScript* script = registry.find(name);
        if (!script || !script->func) return out;
        out.found = true;

        std::set<const platform::DisplayObject*> seen;
        const auto scan = [&] {
            const platform::Group* groups[] = {view.layers().effectGroup.get(), &unit};
            for (const platform::Group* g : groups) {
                if (!g) continue;
                for (const platform::ObjectPtr& child : g->children())
                    if (seen.insert(child.get()).second) out.sprites.push_back(child);
            }
        };
        scan();
        out.sprites.clear();
        const std::size_t strikesBefore = view.recordedStrikes.size();
        platform::Clock& clock = fixture.p().clock();
        const double start = clock.nowMs();

        // Shared: a script may still call done after the run is over.
        auto done = std::make_shared<DoneLog>();
        out.returned = script->func(view, unit, [done, &clock, start] {
            if (++done->calls == 1) done->atMs = clock.nowMs() - start;
        });
        scan();
        const auto stamp = [&] {
            while (out.strikeAtMs.size() < view.recordedStrikes.size() - strikesBefore)
                out.strikeAtMs.push_back(clock.nowMs() - start);
        };
        stamp();
        while (clock.nowMs() - start < limitMs) {
            if (done->atMs && clock.nowMs() - start >= *done->atMs + settleMs) break;
            fixture.frames(1);
            stamp();
            scan();
            if (atFrame) atFrame(clock.nowMs() - start);
        }
        out.doneCalls = done->calls;
        out.doneAtMs = done->atMs;
        out.strikes.assign(
            view.recordedStrikes.begin() + static_cast<std::ptrdiff_t>(strikesBefore),
            view.recordedStrikes.end());
        return out;
    }
};

}  // namespace game::testing
