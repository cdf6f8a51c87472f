#pragma once

// The field the boss-attack script tests share: the battle screen with the game's action
// scripts on an open map and one boss whose 2 x 2 body is set from its lower-left cell. Every
// draw of the planning is logged and answered from the test's lists: by its range (lo, hi)
// first, then in order, else with lo.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/mode_game_fixture.h"
#include "core/game.h"
#include "data/action_scripts.h"

namespace game::testing {

struct BossScriptField {
    using Range = std::pair<long long, long long>;
    struct Boss {
        int index;
        double hp;
        double attack;
        double size;  // the image's side
    };

    BossScriptField(int rows, CellPos anchor, Boss b) {
        installActionScripts(f.fixture.game().scripts);
        f.openMap(rows);
        f.view->services().scriptDraw = [this](long long lo, long long hi) {
            asked.emplace_back(lo, hi);
            auto it = answers.find({lo, hi});
            std::deque<long long>* list = it != answers.end() && !it->second.empty() ? &it->second
                                          : !draws.empty()                           ? &draws
                                                                                     : nullptr;
            if (!list) return lo;
            const long long v = list->front();
            list->pop_front();
            return v;
        };
        boss = std::make_shared<BattleUnit>(&f.fixture.p().stage());
        f.view->layers().charaGroup->insert(boss);
        boss->type = UnitType::boss;
        boss->index = b.index;
        boss->hp = boss->maxhp = b.hp;
        boss->attack = b.attack;
        boss->img = boss->newRect(0, 0, b.size, b.size);
        place(anchor);
    }

    // Sets the body from its lower-left cell, the boss drawn at the body's centre.
    void place(CellPos a) {
        const MapCell* c = f.view->cell(a.col, a.row);
        boss->x = c->x + kGrid / 2;
        boss->y = c->y - kGrid / 2;
        f.view->bossMapFunc("set", a.col, a.row, boss);
    }
    void answer(Range r, std::vector<long long> values) {
        for (long long v : values) answers[r].push_back(v);
    }

    struct Run {
        int doneCalls = 0;
        std::optional<double> doneAt;
        std::vector<StrikeCall> strikes;
        std::vector<double> strikeAt;
    };
    // Calls the module and steps frames until settleMs after done (or the limit). `called` runs
    // right after the module's call, atFrame after every frame with the time since the call.
    Run run(const std::string& module, const std::function<void(double)>& atFrame, double limitMs,
            double settleMs, const std::function<void()>& called = nullptr) {
        Run out;
        const ActionScript* script = f.fixture.game().scripts.find(module);
        EXPECT_TRUE(script && script->func) << module;
        if (!script || !script->func) return out;
        platform::Clock& clock = f.fixture.p().clock();
        const double start = clock.nowMs();
        const std::size_t before = f.view->recordedStrikes.size();
        auto done = std::make_shared<Run>();
        EXPECT_TRUE(script->func(*f.view, *boss, [done, &clock, start] {
            if (++done->doneCalls == 1) done->doneAt = clock.nowMs() - start;
        }));
        if (called) called();
        while (clock.nowMs() - start < limitMs) {
            if (done->doneAt && clock.nowMs() - start > *done->doneAt + settleMs) break;
            f.frames(1);
            const double now = clock.nowMs() - start;
            while (out.strikeAt.size() < f.view->recordedStrikes.size() - before)
                out.strikeAt.push_back(now);
            if (atFrame) atFrame(now);
        }
        out.doneCalls = done->doneCalls;
        out.doneAt = done->doneAt;
        out.strikes.assign(f.view->recordedStrikes.begin() + static_cast<std::ptrdiff_t>(before),
                           f.view->recordedStrikes.end());
        return out;
    }

    ModeGameFixture f;
    UnitPtr boss;
    std::map<Range, std::deque<long long>> answers;
    std::deque<long long> draws;  // answers of any range, after the range's own
    std::vector<Range> asked;     // every draw, in order
};

}  // namespace game::testing
