// Skills of both sides over a few turns of a quest stage played by touches through the driver
// against the reference server: a step heal, an attack bonus, a trap and a rush on the party's
// side, a dodge and a push on the enemies'. The same seed and touches give the same battle.
#include <algorithm>

#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kStay = 200;

class SkillEngineE2E : public StageBattleE2E {
  protected:
    // A dodger before the second slot, a goblin three rows before the rusher of the third, a
    // side pusher two rows before the fourth.
    Stage stage() const override {
        return {fieldRows(14, {{9, "003000"}, {10, "000200"}, {11, "010000"}}),
                enemyKinds({{109, 20}, {114, 25}, {19, 1}})};
    }
    // Slots: an attack bonus, a plain striker, a rusher, a sturdy unit, a healer laying traps.
    // The battle after each turn.
    std::vector<Json> playTurns(const std::string& seed) {
        TempDir own;
        auto g = play(fixture({162, 13, 127, 21, 112}), seed, own.path());
        std::vector<Json> turns;
        for (int t = 0; t < 2; ++t) turns.push_back(turn(*g, kStay));
        return turns;
    }
};

bool logged(const std::vector<std::string>& log, const std::string& start) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST_F(SkillEngineE2E, HealBonusTrapRushDodgeAndPushAct) {
    const std::string seed = "69";
    const std::vector<Json> turns = playTurns(seed);
    const Json& s = turns.back();
    ASSERT_EQ(s["turn"], 2) << s.dump();
    const std::vector<std::string> log = skills(s);
    std::string all;
    for (const auto& l : log) all += l + "\n";
    // The rusher ran from its row to the row before the goblin.
    EXPECT_TRUE(logged(log, "skill Rush player 3 3,12>3,11")) << all;
    EXPECT_FALSE(cellAt(s, 3, 11).is_null());
    EXPECT_EQ(cellAt(s, 3, 11)["index"], 3);
    // The bonus on the units in reach, shown on their cells.
    EXPECT_TRUE(logged(log, "skill AttackSupport player")) << all;
    // It lasts two turns, so it shows after one of them.
    bool bonus = false;
    for (const Json& t : turns)
        for (const auto& c : t["cells"]) bonus = bonus || c["attackSupport"].get<int>() > 0;
    EXPECT_TRUE(bonus) << s.dump();
    // The healer's trap lies on its cell.
    EXPECT_TRUE(logged(log, "skill SetTrap player 5 at 5,12")) << all;
    ASSERT_FALSE(s["items"].empty());
    EXPECT_EQ(s["items"][0]["type"], "Thorn");
    EXPECT_EQ(s["items"][0]["setType"], "player");
    // The sturdy unit was pushed aside into the rusher's empty cell, and healed after.
    EXPECT_TRUE(logged(log, "skill Knockback player 4 4,12>3,12")) << all;
    EXPECT_EQ(cellAt(s, 3, 12)["index"], 4);
    EXPECT_TRUE(logged(log, "skill heal player 4")) << all;
    // The dodger stepped aside from a strike and kept its hp.
    EXPECT_TRUE(logged(log, "skill Avoid enemy")) << all;

    EXPECT_EQ(playTurns(seed), turns);
}

}  // namespace
}  // namespace e2e
