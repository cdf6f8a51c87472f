// Boss attacks that leave the boss where it stands.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/bossattack/boss_run.h"
#include "data/script_families.h"

namespace game {

namespace {

constexpr bool kFinished = true;

std::vector<std::string> weaponPaths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& n : names) paths.push_back("image/document/weapon/" + n + ".png");
    return paths;
}

platform::TweenParams fadeTo(double scale, double time) {
    platform::TweenParams t;
    t.props = {{"xScale", scale}, {"yScale", scale}, {"alpha", 0}};
    t.time = time;
    return t;
}

// One trailed shot four rows down, half a column to the left on odd turns, to the right on
// even ones.
bool trailedShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const BossRun run(g, u, std::move(done));
    const std::vector<std::string> frames{"172_1", "172_2", "172_3"};
    auto count = shotCount(run.orFinish(nullptr));
    count->add(1);
    auto shot = run.shotAnim(frames, 4, 0, -0.5);
    g.shots().setLocus(*run.boss, shot, weaponPaths(frames), 100,
                       {fadeTo(-1, 250), fadeTo(-0.75, 500)});
    run.fly(shot, {run.odd() ? -0.5 : 0.5, 4}, ShotTurn::aimedPlus(90), 5, count);
    return true;
}

// Four shots fanning toward the lower left on odd turns, the lower right on even ones.
bool fanShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const BossRun run(g, u, std::move(done));
    const double side = run.odd() ? 1 : -1;
    const std::array<CellOffset, 4> points{
        {{-0.5 * side, 4.5}, {-3.5 * side, 4.5}, {-5.5 * side, 2.5}, {-5.5 * side, -0.5}}};
    auto count = shotCount(run.orFinish(nullptr));
    count->add(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        run.run.at(100.0 * static_cast<double>(i + 1), [run, count, p = points[i]] {
            if (!run.standing()) {
                count->end();
                return;
            }
            run.fly(run.shotImage("184_1", -0.5), p, ShotTurn::aimedPlus(90), 4, count);
        });
    }
    return true;
}

// Heals itself by skill 19, then fires the ring, 1 in 2 for each point.
bool healRingAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const BossRun run(g, u, std::move(done));
    g.services().sendSkill(run.boss, "heal", run.boss, 19);
    ringVolley(
        run, 2, 8, [](const BossRun& r) { return r.shotImage("112_1", 0.75); },
        run.orFinish(nullptr));
    return true;
}

// Ten shots at points drawn in half cells up to three cells away, with leaves; they appear
// together, then fly.
bool scatterShotAttack(BattleScreen& g, BattleUnit& u, ActionDone done) {
    const BossRun run(g, u, std::move(done));
    std::array<CellOffset, 10> points{};
    for (CellOffset& p : points) {
        p.x = static_cast<double>(run.draw(-6, 6)) * 0.5;
        p.y = static_cast<double>(run.draw(-6, 6)) * 0.5;
    }
    auto count = shotCount(run.orFinish(nullptr));
    std::vector<platform::ObjectPtr> shots;
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto shot = run.shotAnim({"79_1", "79_2"}, 2, 0, 1);
        g.shots().setParticle(*run.boss, shot, weaponPaths({"leaf_1", "leaf_2", "leaf_3"}), 250,
                              500, {60}, 360, 0.5);
        run.run.from(shot, {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}}, 1000);
        shots.push_back(std::move(shot));
    }
    count->add(static_cast<int>(shots.size()));
    run.next(1000, [run, count, points, shots = std::move(shots)] {
        for (std::size_t i = 0; i < shots.size(); ++i)
            run.fly(shots[i], points[i], ShotTurn::aimedPlus(270), 6, count);
    });
    return true;
}

constexpr std::array kInstalls{
    ScriptInstall{"data.bossattack.1", trailedShotAttack},
    ScriptInstall{"data.bossattack.2", fanShotAttack},
    ScriptInstall{"data.bossattack.7", healRingAttack},
    ScriptInstall{"data.bossattack.10", scatterShotAttack},
};

}  // namespace

const ScriptFamilyTable& stationaryBossAttacks() {
    static constexpr ScriptFamilyTable table{ScriptFamily::StationaryBoss, kFinished, kInstalls};
    return table;
}

}  // namespace game
