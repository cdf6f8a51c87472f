/*
 * Connects the BattleOutcome interface to the free functions in the outcome namespace.
 * StandardOutcome holds only a reference to the screen and passes it to each of them, so the
 * screen must outlive the object.
 */
#include "screens/battle/battle_outcome.h"

#include <utility>

namespace game {
namespace {

class StandardOutcome final : public BattleOutcome {
  public:
    explicit StandardOutcome(ModeGame& screen) : v_(screen) {}

    bool clearCheck() override { return outcome::clearCheck(v_); }
    void clearFunc() override { outcome::clearFunc(v_); }
    void raidClear() override { outcome::raidClear(v_); }
    void arenaClear() override { outcome::arenaClear(v_); }
    // The callback is moved on to the body, so nothing of it is kept here.
    void battleLoseFunc(std::function<void()> done) override {
        outcome::battleLose(v_, std::move(done));
    }
    void timeUp() override { outcome::timeUp(v_); }
    void gameoverFunc() override { outcome::gameover(v_); }
    std::string gameoverText() override { return outcome::gameoverText(v_); }
    void gameoveredFunc() override { outcome::gameovered(v_); }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<BattleOutcome> makeBattleOutcome(ModeGame& screen) {
    return std::make_unique<StandardOutcome>(screen);
}

}  // namespace game
