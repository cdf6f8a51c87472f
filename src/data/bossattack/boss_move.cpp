/*
 * Moves a boss that covers four cells to a new anchor cell and settles it there. moveBoss leads:
 * it frees the old cells, lets the rule choose the destination, starts the tweens and sets a delay
 * for the arrival. The arrival cancels the tweens, puts the boss exactly in place, strikes around
 * it after a jump, pushes units off the new body and takes its cells. The tween handles sit in a
 * shared Motion, so the arrival can also cancel one that was started midway. Control then passes
 * to the caller's callback, or the run is finished when there is none or the boss has fallen.
 */
#include "data/bossattack/boss_move.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "core/game.h"
#include "core/image_load.h"
#include "screens/battle/battle_drawing.h"

namespace game {

namespace {

using E = platform::Easing;

constexpr int kPushPasses = 100;
constexpr double kJumpRise = 100;

// A whole number drawn from the values lo..hi of the window around `at` (two either side)
// that lie within first..last; the nearest allowed value when the window holds none.
long long windowDraw(const BossRun& run, int at, int first, int last) {
    const int lo = std::max(at - 2, first), hi = std::min(at + 2, last);
    // The window can miss the range: row 8 with 2..5 gives lo = 6 and hi = 5, so only 5 is left.
    // Row 4 gives 2..5, and column 1 with 1..5 gives 1..3.
    if (lo > hi) {
        const int nearest = at < first ? first : last;
        return run.draw(nearest, nearest);
    }
    return run.draw(lo, hi);
}

CellPos drawn(const BossRun& run, int c0, int c1, int r0, int r1) {
    const int c = static_cast<int>(run.draw(c0, c1));
    return {c, static_cast<int>(run.draw(r0, r1))};
}

// Row 5 leads to (3, 7), then (5, 7), (5, 3), (1, 3), (1, 7) and back to (5, 7), so the tour ends
// up circling four corners. A cell with no case of its own goes to (4, 5) and joins from there.
CellPos tourStep(CellPos a) {
    if (a.row == 5) return {3, 7};
    if (a.row == 7) return a.col < 5 ? CellPos{5, 7} : CellPos{5, 3};
    if (a.row == 3 && a.col == 5) return {1, 3};
    if (a.row == 3 && a.col == 1) return {1, 7};
    return {4, 5};
}

// The anchor has the lower column and the higher row: (3, 5) covers (3, 5), (4, 5), (3, 4) and (4,
// 4).
std::array<CellPos, 4> bodyCells(CellPos a) {
    return {CellPos{a.col, a.row}, CellPos{a.col + 1, a.row}, CellPos{a.col, a.row - 1},
            CellPos{a.col + 1, a.row - 1}};
}

// The motion's tweens, cancelled when the boss falls on the way.
struct Motion {
    std::vector<platform::TweenHandle> tweens;
    void stop(BattleScreen& screen) {
        for (const platform::TweenHandle& h : tweens) screen.game.platform.tweens().cancel(h);
        tweens.clear();
    }
};

}  // namespace

// The rules that draw do not exclude the current anchor, so the boss may land where it stood.
CellPos bossDestination(const BossRun& run, BossRule rule, CellPos a) {
    switch (rule) {
        case BossRule::Tour:
            return tourStep(a);
        case BossRule::MiddleColumn:
            return {3, static_cast<int>(run.draw(3, 7))};
        case BossRule::Centre:
            return drawn(run, 2, 4, 3, 5);
        case BossRule::FourCells: {
            static constexpr std::array<CellPos, 4> cells{CellPos{3, 5}, CellPos{1, 3},
                                                          CellPos{5, 3}, CellPos{3, 3}};
            return cells[static_cast<std::size_t>(run.draw(1, 4) - 1)];
        }
        case BossRule::Low:
            return drawn(run, 1, 5, 3, 7);
        case BossRule::Wide:
            return drawn(run, 1, 5, 2, 7);
        case BossRule::High:
            return drawn(run, 1, 5, 2, 6);
        case BossRule::NearHigh: {
            const int c = static_cast<int>(windowDraw(run, a.col, 1, 5));
            return {c, static_cast<int>(windowDraw(run, a.row, 2, 5))};
        }
        case BossRule::NearMiddle:
            return {3, static_cast<int>(windowDraw(run, a.row, 2, 5))};
        case BossRule::NearJump: {
            const int c = static_cast<int>(windowDraw(run, a.col, 1, 5));
            return {c, static_cast<int>(windowDraw(run, a.row, 2, 8))};
        }
    }
    return a;
}

platform::Point bossPoint(const BattleScreen& screen, CellPos a) {
    const MapCell* c = screen.cell(a.col, a.row);
    if (!c) return {};
    // Half a cell toward the next column and the previous row, where the four body cells meet:
    // with a grid of 80, a cell at (200, 300) gives (240, 260).
    return {c->x + screen.grid / 2.0, c->y - screen.grid / 2.0};
}

void landingStrike(const BossRun& run, CellPos to) {
    BattleScreen& screen = run.screen;
    const UnitPtr& boss = run.boss;
    const int c = to.col, r = to.row;
    // The four body cells and two more along each side, a 4 by 4 block without its corners. For
    // (3, 5) that spans columns 2 to 5 and rows 3 to 6.
    const std::array<CellPos, 12> cells{
        CellPos{c, r},         CellPos{c + 1, r},     CellPos{c, r - 1}, CellPos{c + 1, r - 1},
        CellPos{c + 1, r + 1}, CellPos{c, r + 1},     CellPos{c - 1, r}, CellPos{c - 1, r - 1},
        CellPos{c, r - 2},     CellPos{c + 1, r - 2}, CellPos{c + 2, r}, CellPos{c + 2, r - 1}};
    for (const CellPos& p : cells) {
        const MapCell* m = screen.cell(p);
        if (!m) continue;
        if (UnitPtr victim = screen.targets().getPositionTarget(boss.get(), m->x, m->y))
            screen.damageSendFunc(boss, victim, "avoid");
        auto flash = setImage(screen.game.drawEnv(), *screen.layers().effectGroup,
                              "image/document/weapon/e1.png");
        flash->x = m->x;
        flash->y = m->y;
        flash->xScale = flash->yScale = 0.5;
        flash->toBack();
        screen.visit().to(flash, tween({{"xScale", 1}, {"yScale", 1}}, 100));
        screen.visit().delay(100, remover(flash));
    }
}

void takeBody(const BossRun& run, CellPos to) {
    BattleScreen& screen = run.screen;
    const UnitPtr& boss = run.boss;
    const std::array<CellPos, 4> body = bodyCells(to);
    // Starts over after each push, because a push may change cells already looked at. It stops
    // once a whole pass pushes nothing, and after 100 passes at the latest, so it cannot loop
    // forever.
    for (int pass = 0; pass < kPushPasses; ++pass) {
        bool pushed = false;
        for (const CellPos& p : body) {
            if (screen.displacement().pushing(boss->id(), p.col, p.row)) {
                pushed = true;
                break;
            }
        }
        if (!pushed) break;
    }
    // The take moves out what is still on the body as the boss's placing does.
    screen.bossMapFunc("set", to.col, to.row, boss);
}

void moveBoss(const BossRun& run, CellPos anchor, BossRule rule, BossMotion motion,
              std::function<void(CellPos)> then) {
    if (!run.standing()) {
        run.finish();
        return;
    }
    BattleScreen& screen = run.screen;
    const UnitPtr& boss = run.boss;
    // The anchor must be the cell the boss holds now. From here until takeBody it is off the map.
    screen.bossMapFunc("del", anchor.col, anchor.row, boss);
    const CellPos to = bossDestination(run, rule, anchor);
    const platform::Point end = bossPoint(screen, to);
    auto running = std::make_shared<Motion>();
    const double k = boss->xScale;
    const double alpha = boss->alpha;
    // Every step that must happen waits on the screen's delays; the tweens only draw.
    const auto arrive = [run, to, end, k, alpha, running, motion, then = std::move(then)] {
        const UnitPtr& b = run.boss;
        // Cancelled first, so that no tween overwrites the values set below.
        running->stop(run.screen);
        if (!run.standing()) {
            // Fallen on the way: it stays where its fall found it, seen.
            b->alpha = alpha;
            run.finish();
            return;
        }
        // The motion ends exactly on the new body, whatever frame its tweens end in.
        b->x = end.x;
        b->y = end.y;
        b->xScale = b->yScale = k;
        b->alpha = alpha;
        if (motion == BossMotion::Jump) {
            landingStrike(run, to);
            // A blow turned back on the boss by the landing may have felled it.
            if (!run.standing()) {
                run.finish();
                return;
            }
        }
        // Comes after the strike, which looks for victims on the body cells too; pushing first
        // would move them away.
        takeBody(run, to);
        if (then)
            then(to);
        else
            run.finish();
    };
    const auto track = [&](platform::TweenHandle h) { running->tweens.push_back(h); };
    double total = 0;
    switch (motion) {
        case BossMotion::Slide500:
            track(screen.visit().to(boss, tween({{"x", end.x}, {"y", end.y}}, 500)));
            total = 500;
            break;
        case BossMotion::Slide300:
            track(screen.visit().to(boss, tween({{"x", end.x}, {"y", end.y}}, 300, 0, E::InQuad)));
            total = 300;
            break;
        case BossMotion::Blink:
            track(screen.visit().to(boss, tween({{"alpha", 0}}, 300)));
            screen.visit().delay(300, [run, end, alpha, running] {
                // The boss changes place at the end of the fade, when it is unseen. One that has
                // fallen by then is not moved, and arrive deals with it at 600 ms.
                if (!run.standing()) return;
                run.boss->x = end.x;
                run.boss->y = end.y;
                running->tweens.push_back(
                    run.screen.visit().to(run.boss, tween({{"alpha", alpha}}, 300)));
            });
            total = 600;
            break;
        case BossMotion::Jump:
            track(screen.visit().to(
                boss, tween({{"y", boss->y - kJumpRise}, {"xScale", 1.5 * k}, {"yScale", 1.5 * k}},
                            600, 0, E::OutQuad)));
            track(screen.visit().to(
                boss, tween({{"x", end.x}, {"y", end.y}, {"xScale", k}, {"yScale", k}}, 400, 600,
                            E::InQuad)));
            total = 1000;
            break;
    }
    // The total must cover the whole motion, as 600 + 400 = 1000 does for the jump, since arrive
    // cuts off what still runs.
    screen.visit().delay(total, arrive);
}

}  // namespace game
