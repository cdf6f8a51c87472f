#pragma once

// The battle screen entered headless on a post, then given an open map of its own, for the
// battle benchmarks; bare units are put straight onto cells.

#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "core/view_names.h"
#include "screens/battle/mode_game.h"

namespace bench {

// The game's ending of a battle, but the defeat is never shown (the march ends in an input
// phase with nobody placed yet) and a bench may keep the victory away.
class BenchOutcome final : public game::BattleOutcome {
  public:
    explicit BenchOutcome(std::unique_ptr<game::BattleOutcome> inner) : inner_(std::move(inner)) {}
    bool noVictory = false;

    void enter() override { inner_->enter(); }
    void leave() override { inner_->leave(); }
    bool clearCheck() override { return !noVictory && inner_->clearCheck(); }
    void clearFunc() override { inner_->clearFunc(); }
    void raidClear() override { inner_->raidClear(); }
    void arenaClear() override { inner_->arenaClear(); }
    void battleLoseFunc(std::function<void()> done) override {
        inner_->battleLoseFunc(std::move(done));
    }
    void timeUp() override { inner_->timeUp(); }
    void gameoverFunc() override {}
    std::string gameoverText() override { return inner_->gameoverText(); }
    void gameoveredFunc() override { inner_->gameoveredFunc(); }

  private:
    std::unique_ptr<game::BattleOutcome> inner_;
};

struct BattleBenchField : BenchGame {
    struct Placed {
        game::UnitPtr unit;
        game::CellPos cell;
    };

    game::ModeGame* view = nullptr;
    BenchOutcome* outcome = nullptr;
    std::vector<Placed> placed;

    BattleBenchField(const platform::Json& post, int rows) {
        game->registerView(game::views::mode_game, [this](game::Game& g) {
            return std::make_unique<game::ModeGame>(g, [this](game::ModeGame& screen) {
                game::BattleParts parts = game::standardParts(screen);
                auto quiet = std::make_unique<BenchOutcome>(std::move(parts.outcome));
                outcome = quiet.get();
                parts.outcome = std::move(quiet);
                return parts;
            });
        });
        view = static_cast<game::ModeGame*>(game->view(game::views::mode_game));
        view->init(post);
        p.stepFrames(200);  // the march's timeline runs out
        openMap(rows);
    }
    // An open map of the rows with nobody on it.
    void openMap(int rows) {
        std::string map;
        for (int r = 0; r < rows; ++r) map += "000000\n";
        view->layers().charaGroup->removeAll();
        view->state().playerData.clear();
        view->state().enemyData.clear();
        view->state().itemData.clear();
        placed.clear();
        view->state().stageParams.map = map;
        view->map().stageSetting();
    }
    game::UnitPtr put(game::UnitType type, int index, int col, int row, double hp = 100) {
        auto u = std::make_shared<game::BattleUnit>(&p.stage());
        view->layers().charaGroup->insert(u);
        u->type = type;
        u->index = index;
        u->hp = u->maxhp = hp;
        u->img = u->newRect(0, 0, 40, 40);
        game::MapCell* c = view->cell(col, row);
        u->x = c->x;
        u->y = c->y;
        c->obj = u;
        (type == game::UnitType::player ? view->state().playerData : view->state().enemyData)[index] = u;
        placed.push_back({u, {col, row}});
        return u;
    }
    // Every unit back on the cell it was put on.
    void putBack() {
        for (int col = 1; col <= game::kGridColumns; ++col)
            for (int row = 1; row <= view->rows(); ++row) view->cell(col, row)->obj = nullptr;
        for (const Placed& pl : placed) {
            game::MapCell* c = view->cell(pl.cell);
            pl.unit->x = c->x;
            pl.unit->y = c->y;
            c->obj = pl.unit;
        }
        view->state().phase = game::BattlePhase::stay;
    }
};

}  // namespace bench
