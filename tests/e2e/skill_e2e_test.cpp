// Skills in a battle entered through the driver: a healer that also lays traps mends a struck
// ally and lays its trap when the party's turn ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_process.h"

namespace e2e {
namespace {

std::string fixtureText() {
    std::ifstream in(std::string(TEST_SOURCE_DIR "/tests/fixtures/battle/skills.json"));
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str()).dump();
}

struct Played {
    Json struck;  // right after the strike
    Json after;   // once the party's turn has ended
    bool png = false;
};

Json unitAt(const Json& battle, int col, int row) {
    for (const Json& c : battle["cells"])
        if (c["col"] == col && c["row"] == row) return c;
    return Json();
}

Played play(const std::string& seed) {
    TempDir docs;
    GameProcess game({"--documents", docs.path().string(), "--seed", seed});
    Played p;
    const auto send = [&](const std::string& c) {
        auto answer = game.send(c);
        EXPECT_TRUE(answer && (*answer)["ok"].get<bool>()) << c << "\n" << game.log();
        return answer ? *answer : Json();
    };
    const std::vector<std::string> opening = {"step 5", "battle " + fixtureText(), "step 200",
                                              "battle-strike 3 4 2 12 100", "step 30"};
    for (const std::string& c : opening) send(c);
    p.struck = send("battle-state")["battle"];
    for (const char* c : {"touch began 120 455", "touch ended 120 455", "step 40"}) send(c);
    const std::string png = (docs.path() / "heal.png").string();
    p.png = send("png " + png)["ok"] == true && std::filesystem::file_size(png) > 0;
    send("step 80");
    p.after = send("battle-state")["battle"];
    return p;
}

TEST(SkillsDriver, AHealerMendsAStruckAllyAndLaysItsTrap) {
    const Played first = play("11");
    const Json struck = unitAt(first.struck, 2, 12);
    ASSERT_FALSE(struck.is_null());
    ASSERT_EQ(struck["type"], "player");
    // The party stepped one row forward; the struck unit is healed there.
    const Json healed = unitAt(first.after, 2, 11);
    ASSERT_FALSE(healed.is_null()) << first.after.dump();
    EXPECT_GT(healed["hp"].get<double>(), struck["hp"].get<double>());
    ASSERT_EQ(first.after["items"].size(), 1u) << first.after["items"].dump();
    EXPECT_EQ(first.after["items"][0]["type"], "Thorn");
    EXPECT_EQ(first.after["items"][0]["setType"], "player");
    EXPECT_TRUE(first.png);

    const Played second = play("11");
    EXPECT_EQ(first.after, second.after);
}

}  // namespace
}  // namespace e2e
