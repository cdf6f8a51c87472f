#pragma once

// The battle screen entered headless on an arena post with no party, then given a map of the
// test's own and bare units placed straight onto cells; the field's input phase is open. Its
// parts are the game's own, recorded (recording_parts.h).

#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "battle/recording_parts.h"
#include "core/game_fixture.h"
#include "core/view_names.h"
#include "screens/battle/mode_game.h"

namespace game::testing {

class ModeGameFixture {
  public:
    ModeGameFixture() : ModeGameFixture(std::type_identity<ModeGame>{}) {}
    // The same on a screen of the test's own type derived from ModeGame (a recording one),
    // made from the game and the parts.
    template <class V>
    explicit ModeGameFixture(std::type_identity<V>) {
        fixture.game().registerView(views::mode_game, [this](Game& g) {
            return std::make_unique<V>(g, recordingParts(parts));
        });
        view = static_cast<ModeGame*>(fixture.game().view(views::mode_game));
        // The field's tests down whole parties: the defeat screen only records its call here
        // (its own tests let the call through).
        parts.outcome->gameoverAnswer = [v = view] { v->state().phase = BattlePhase::gameover; };
        // The turn cycle's tests run on fields without enemies: the clear is not theirs.
        parts.outcome->clearCheckAnswer = [] { return false; };
        view->init(platform::Json{{"questtype", "battle"}, {"area", 1}, {"stage", 0}});
        frames(200);  // the march's timeline runs out
    }

    // An open map of the given rows (or the given text); the input phase is open.
    void openMap(int rows) {
        std::string text;
        for (int r = 0; r < rows; ++r) text += "000000\n";
        loadMap(text);
    }
    void loadMap(const std::string& text) {
        view->layers().charaGroup->removeAll();
        view->state().playerData.clear();
        view->state().enemyData.clear();
        view->state().blockData.clear();
        view->state().stageParams.map = text;
        view->map().stageSetting();
        view->state().phase = BattlePhase::stay;
        view->state().turn = 0;
        parts.calls.clear();
    }

    UnitPtr put(UnitType type, int index, int col, int row, double hp = 10) {
        auto u = std::make_shared<BattleUnit>(&fixture.p().stage());
        view->layers().charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->hp = u->maxhp = hp;
        u->img = u->newRect(0, 0, 40, 40);
        MapCell* c = view->cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        if (type == UnitType::player) view->state().playerData[index] = u;
        if (type == UnitType::enemy) view->state().enemyData[index] = u;
        if (type == UnitType::block) view->state().blockData[index] = u;
        return u;
    }
    // A range reaching the given offsets (dy positive toward the party for enemies).
    static void reach(BattleUnit& u, std::initializer_list<std::pair<int, int>> cells) {
        for (const auto& [dx, dy] : cells) u.range.set(dx, dy, true);
    }
    UnitPtr at(int col, int row) { return view->cell(col, row)->obj; }
    CellPos where(const UnitPtr& u) { return view->cellOf(*u); }

    // Draws answered from the list in order; a draw beyond it fails the test loudly.
    void scriptDraws(std::vector<long long> draws) {
        script = std::deque<long long>(draws.begin(), draws.end());
        view->enemies().scriptedDraw = [this](long long lo, long long hi) {
            if (script.empty()) {
                ++overdrawn;
                return lo;
            }
            const long long v = script.front();
            script.pop_front();
            return v < lo ? lo : (v > hi ? hi : v);
        };
    }

    // The lines the recorded parts wrote since the map was loaded.
    const CallLog& calls() const { return parts.calls; }

    void frames(int n) { fixture.frames(n); }
    // Frames enough for ms of virtual time.
    void ms(double t) { fixture.frames(static_cast<int>(t * 60 / 1000) + 2); }

    // First: the screen's parts write into it until the game has gone.
    TestParts parts;
    GameFixture fixture;
    ModeGame* view = nullptr;
    std::deque<long long> script;
    int overdrawn = 0;
};

}  // namespace game::testing
