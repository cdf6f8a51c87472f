// The battle through the driver without a server: an arena match needs no stage row.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_process.h"

namespace e2e {
namespace {

const std::string kArena = std::string(TEST_SOURCE_DIR "/tests/fixtures/battle/arena.json");

std::string fixtureText() {
    std::ifstream in(kArena);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing and dumping again puts the fixture on one line, so it can follow the word "battle"
    // within a single command. A missing or malformed file makes the parse throw here, before any
    // game starts.
    return Json::parse(text.str()).dump();
}

// One scripted visit: the march, a front move, a drag, the stub attack phases.
Json play(const std::string& seed) {
    // Each visit gets an empty folder, so nothing the first run saved can reach the second.
    // Declared before the game, it is also destroyed after it.
    TempDir docs;
    GameProcess game({"--documents", docs.path().string(), "--seed", seed});
    // The order matters: the long step lets the march finish before the first touch. The drag from
    // 32,352 to 83,403 covers 51 points each way, one cell right and one down.
    const std::vector<std::string> commands = {"step 5",
                                               "battle " + fixtureText(),
                                               "step 200",
                                               "touch began 120 455",
                                               "touch ended 120 455",
                                               "step 60",
                                               "touch began 32 352",
                                               "step 10",
                                               "touch moved 83 403",
                                               "touch ended 83 403",
                                               "step 60"};
    for (const auto& c : commands) {
        auto answer = game.send(c);
        EXPECT_TRUE(answer && (*answer)["ok"].get<bool>()) << c << "\n" << game.log();
    }
    auto state = game.send("battle-state");
    EXPECT_TRUE(state && (*state)["ok"].get<bool>()) << game.log();
    return state ? (*state)["battle"] : Json();
}

TEST(BattleDriver, TheSameCommandsAndSeedGiveEqualDumps) {
    const Json first = play("11");
    const Json second = play("11");
    // Two runs stuck at the same early point would also be equal, so the phase and turn are pinned
    // first.
    EXPECT_EQ(first["phase"], "stay");
    EXPECT_EQ(first["turn"], 2);
    EXPECT_EQ(first, second);
}

TEST(BattleDriver, BadFixturesAreRefusedAndNoBattleMeansNoState) {
    TempDir docs;
    GameProcess game({"--documents", docs.path().string()});
    // One process takes all four in turn, so it must still answer after each refusal, and the
    // final query shows that none left a battle behind.
    for (const char* bad : {"battle", "battle {\"post\": 3}", "battle [1]",
                            "battle {\"post\": {}, \"player\": {\"units\": 5}}"}) {
        auto answer = game.send(bad);
        ASSERT_TRUE(answer) << bad;
        EXPECT_FALSE((*answer)["ok"].get<bool>()) << bad;
    }
    auto state = game.send("battle-state");
    ASSERT_TRUE(state);
    EXPECT_FALSE((*state)["ok"].get<bool>());
}

TEST(BattleDriver, TheBattleOptionEntersTheFixturesBattle) {
    TempDir docs;
    // The option takes the file's path, where the command takes its text.
    GameProcess game({"--documents", docs.path().string(), "--battle", kArena});
    game.send("step 60");
    auto state = game.send("battle-state");
    ASSERT_TRUE(state);
    EXPECT_TRUE((*state)["ok"].get<bool>()) << state->dump();
    EXPECT_EQ((*state)["battle"]["questtype"], "battle");
}

}  // namespace
}  // namespace e2e
