#pragma once

// Runs one action script on a small headless field, frame by frame on the virtual clock,
// recording what it struck, the sprites it put up and when it called done.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "battle/battle_fixture.h"
#include "core/game_fixture.h"
#include "core/script_registry.h"
#include "platform/display.h"
#include "screens/battle/battle_screen.h"

namespace game::testing {

// What a call of an action script gave, in every harness.
struct ScriptCall {
    bool found = false;  // the module is registered and has a body
    bool returned = false;
    int doneCalls = 0;
    std::optional<double> doneAtMs;  // from the call of func to the first call of done
    // Every object that appeared in the watched groups during the run, in the order they were
    // first seen (removed ones included).
    std::vector<platform::ObjectPtr> sprites;
};

// Calls the script's func for the unit and steps frames until done has been called and settleMs
// more have passed (late effects and a second done are still caught), or until limitMs. After
// the call and after every frame the groups are watched and `seen` runs; atFrame, when given,
// runs after every frame with the time since the call (a test may kill the unit there).
inline void callScript(ScriptCall& out, const ActionScript* script, BattleScreen& view,
                       BattleUnit& unit, GameFixture& fixture,
                       std::initializer_list<const platform::Group*> groups, double limitMs,
                       double settleMs, const std::function<void()>& seen,
                       const std::function<void(double)>& atFrame) {
    if (!script || !script->func) return;
    out.found = true;
    std::set<const platform::DisplayObject*> known;
    const auto scan = [&] {
        for (const platform::Group* g : groups) {
            if (!g) continue;
            for (const platform::ObjectPtr& child : g->children())
                if (known.insert(child.get()).second) out.sprites.push_back(child);
        }
    };
    scan();
    out.sprites.clear();
    struct DoneLog {
        int calls = 0;
        std::optional<double> atMs;
    };
    platform::Clock& clock = fixture.p().clock();
    const double start = clock.nowMs();
    // Shared: a script may still call done after the run is over.
    auto done = std::make_shared<DoneLog>();
    out.returned = script->func(view, unit, [done, &clock, start] {
        if (++done->calls == 1) done->atMs = clock.nowMs() - start;
    });
    scan();
    if (seen) seen();
    while (clock.nowMs() - start < limitMs) {
        if (done->atMs && clock.nowMs() - start >= *done->atMs + settleMs) break;
        fixture.frames(1);
        scan();
        if (seen) seen();
        if (atFrame) atFrame(clock.nowMs() - start);
    }
    out.doneCalls = done->calls;
    out.doneAtMs = done->atMs;
}

// A run of a script on the small field: what it struck, besides the call's record.
struct ScriptRun : ScriptCall {
    std::vector<StrikeCall> strikes;
    std::vector<double> strikeAtMs;  // per strike: the frame it was recorded in, from the call
};

class ScriptHarness : public BattleFixture {
  public:
    ScriptHarness() { openMap(10); }

    // Calls the func as callScript does, watching the effect group and the unit's group.
    ScriptRun run(const ScriptRegistry& registry, std::string_view name, BattleUnit& unit,
                  double limitMs = 10000, double settleMs = 1000,
                  const std::function<void(double)>& atFrame = nullptr) {
        ScriptRun out;
        const std::size_t strikesBefore = view.recordedStrikes.size();
        const double start = fixture.p().clock().nowMs();
        const auto stamp = [&] {
            while (out.strikeAtMs.size() < view.recordedStrikes.size() - strikesBefore)
                out.strikeAtMs.push_back(fixture.p().clock().nowMs() - start);
        };
        callScript(out, registry.find(name), view, unit, fixture,
                   {view.layers().effectGroup.get(), &unit}, limitMs, settleMs, stamp, atFrame);
        if (!out.found) return out;
        out.strikes.assign(
            view.recordedStrikes.begin() + static_cast<std::ptrdiff_t>(strikesBefore),
            view.recordedStrikes.end());
        return out;
    }
};

}  // namespace game::testing
