/*
 * Holds the state of one boss attack and the helpers its steps are built from. Copies of a run
 * share one done, so delayed callbacks can each keep a copy and the attack still ends once. Steps
 * wrapped by orFinish go on while the boss stands and otherwise end the attack. Shots sent off by
 * fly report to a shared ShotCount, whose last end starts the next step; ringVolley joins these
 * parts into a whole volley.
 */
#include "data/bossattack/boss_run.h"

#include <numbers>
#include <utility>

#include "core/game.h"
#include "core/image_load.h"

namespace game {

CellPos anchorCell(const BattleScreen& screen, const BattleUnit& boss) {
    CellPos at = screen.posXY(boss.x, boss.y);
    ++at.row;
    return at;
}

platform::Point screenOffset(const BattleScreen& screen, CellOffset at) {
    return {at.x * screen.grid, at.y * screen.grid};
}

bool oddTurn(const BattleScreen& screen) {
    return screen.services().turnCount() % 2 == 1;
}

void ShotCount::end() {
    // With two shots counted, the first end leaves 1 and returns, the second reaches 0 and runs
    // then_. ran_ is set before the call, so an end made from inside then_ cannot run it again.
    if (--left_ > 0 || ran_) return;
    ran_ = true;
    if (then_) then_();
}

ShotCountPtr shotCount(std::function<void()> then) {
    return std::make_shared<ShotCount>(std::move(then));
}

struct BossRun::Done {
    ActionDone done;
    bool called = false;
};

// The run shares ownership of the boss, so callbacks that fire late still have a valid unit to ask
// whether it stands. The acting unit must therefore already be held by a shared_ptr.
BossRun::BossRun(BattleScreen& onScreen, BattleUnit& acting, ActionDone done)
    : screen(onScreen),
      boss(std::static_pointer_cast<BattleUnit>(acting.shared_from_this())),
      run(onScreen, acting),
      done_(std::make_shared<Done>(Done{std::move(done)})) {}

void BossRun::finish() const {
    if (done_->called) return;
    done_->called = true;
    if (done_->done) done_->done();
}

bool BossRun::finished() const {
    return done_->called;
}

std::function<void()> BossRun::orFinish(std::function<void()> fn) const {
    // The test is made when the callback fires, not when it is wrapped, so a fall during the delay
    // is noticed.
    return [self = *this, fn = std::move(fn)] {
        if (fn && self.standing())
            fn();
        else
            self.finish();
    };
}

void BossRun::next(double ms, std::function<void()> fn) const {
    run.at(ms, orFinish(std::move(fn)));
}

long long BossRun::draw(long long lo, long long hi) const {
    return screen.services().scriptDrawIn(lo, hi);
}

std::shared_ptr<platform::Image> BossRun::shotImage(std::string_view name, double scale) const {
    // AttackRun turns what it is given by the sign; these values are the screen's already.
    return run.weapon(*boss, name, 0, 0, run.s(scale));
}

std::shared_ptr<FrameAnim> BossRun::shotAnim(const std::vector<std::string>& frames, int fps,
                                             int loop, double scale) const {
    auto a = run.anim(*boss, frames, fps, loop, 0, 0, run.s(scale));
    run.play(a);
    return a;
}

void BossRun::fly(const platform::ObjectPtr& shot, CellOffset at, ShotTurn turn, double step,
                  const ShotCountPtr& count) const {
    const GridVector v = screen.targets().getGridTarget(boss.get(), at.x, at.y);
    // The angle comes in radians and rotation takes degrees: a quarter turn with aimedPlus(90)
    // gives 90 + 90 = 180. The flight itself keeps the radians.
    shot->rotation = turn.aimed ? v.angle * 180 / std::numbers::pi + turn.degrees : turn.degrees;
    screen.shots().linearMovement(*boss, shot, 1, v.distance, v.angle, step, "avoid",
                                  [count](const platform::ObjectPtr&) { count->end(); });
}

const std::array<CellOffset, 20>& ringPoints() {
    static const std::array<CellOffset, 20> points{{
        {5.5, 0.5},  {5.5, 1.5},  {5.5, 2.5},  {5.5, 3.5},  {5.5, 4.5},  {4.5, 4.5},  {3.5, 4.5},
        {2.5, 4.5},  {1.5, 4.5},  {0.5, 4.5},  {-0.5, 4.5}, {-1.5, 4.5}, {-2.5, 4.5}, {-3.5, 4.5},
        {-4.5, 4.5}, {-5.5, 4.5}, {-5.5, 3.5}, {-5.5, 2.5}, {-5.5, 1.5}, {-5.5, 0.5},
    }};
    return points;
}

int ringVolley(const BossRun& run, int oneIn, double step, const RingShotMaker& make,
               std::function<void()> then) {
    const ShotCountPtr count = shotCount(std::move(then));
    // The volley holds one count while it fires, so no shot can bring it to 0 early and a
    // volley that fires nothing ends after its last draw.
    count->add(1);
    int fired = 0;
    for (const CellOffset& p : ringPoints()) {
        // The draw is taken for each point, fired or not; with oneIn 1 the whole ring fires.
        if (run.draw(1, oneIn) != 1) continue;
        count->add(1);
        ++fired;
        run.fly(make(run), p, ShotTurn::fixed(180), step, count);
    }
    count->end();
    return fired;
}

}  // namespace game
