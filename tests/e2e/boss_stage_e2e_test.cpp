// A quest stage with a boss played by touches through the driver against the reference server:
// the first move brings the boss entry (a picture in the middle of its warning show), a party
// special is fired from the special bar (a picture of its cut-in), and the boss fires its fan
// on its turns until the party's attacks fell it and the stage is cleared.
#include <filesystem>
#include <string>

#include "screen_picture.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kFront = 120;
constexpr double kStay = 200;

class BossStageE2E : public StageBattleE2E {
  protected:
    std::int64_t area() const override { return 400 + aid % 90; }
    // The boss (its fan of four shots, module 2) stands on rows 2 and 3 from the start.
    Stage stage() const override {
        const Json boss = Json::array({{{"no", 20},
                                        {"lv", 5},
                                        {"hp", 400},
                                        {"attack", 20},
                                        {"speed", 46},
                                        {"range", 2},
                                        {"special", 0}}});
        return {fieldRows(12, {{3, "00B000"}}), Json::object(), boss.dump()};
    }
    static bool called(const Json& s, const char* what) {
        for (const auto& c : s["calls"])
            if (c == what) return true;
        return false;
    }
    static Json unitOf(const Json& s, const char* type, int index) {
        for (const auto& c : s["cells"])
            if (c["type"] == type && c["index"] == index) return c;
        return nullptr;
    }
    static double partyHp(const Json& s) {
        double hp = 0;
        for (const auto& c : s["cells"])
            if (c["type"] == "player") hp += c["hp"].get<double>();
        return hp;
    }

    // The whole stage in a game of its own; fallen is the dump as the boss has fallen.
    void playStage(const std::string& seed, Json& fallen);
};

void BossStageE2E::playStage(const std::string& seed, Json& fallen) {
    TempDir own;
    // Slot 1 revives all with its special (gauge full); the lancers reach three rows ahead.
    Json battle = fixture({23, 12, 12, 12, 12});
    battle["player"]["gauge"] = 999;
    auto g = play(battle, seed, own.path());

    // The first move brings the entry and its warning show.
    const std::string front = std::to_string(kFront) + " 455";
    g->send("touch began " + front);
    g->send("touch ended " + front);
    for (int i = 0; i < 200 && !called(state(*g), "bossInitFnc"); ++i) g->send("step 5");
    ASSERT_TRUE(called(state(*g), "bossInitFnc")) << state(*g).dump() << g->log();
    g->send("step 66");  // about 1.1 s into the 2.2 s show
    const auto warning = own.path() / "boss_warning_show.png";
    ASSERT_TRUE(g->send("png " + warning.string()).value_or(Json())["ok"] == true);
    ASSERT_NO_FATAL_FAILURE(expectPicture(warning));
    for (int i = 0; i < 600 && state(*g)["phase"] != "stay"; ++i) g->send("step 5");
    Json s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(s["bottomLine"], 9);
    g->send("step 60");

    // The special bar of slot 1, held and let go on its cell, fires its special.
    s = state(*g);
    const Json reviver = unitOf(s, "player", 1);
    ASSERT_FALSE(reviver.is_null()) << s.dump();
    ASSERT_GT(reviver["sp"].get<double>(), 0) << reviver.dump();
    const std::string at = cellPoint(s, reviver["col"], reviver["row"]);
    fireFromSpecialBar(*g, at);
    ASSERT_EQ(state(*g)["phase"], "event") << state(*g).dump() << g->log();
    const auto catin = own.path() / "special_cut_in.png";
    ASSERT_TRUE(g->send("png " + catin.string()).value_or(Json())["ok"] == true);
    ASSERT_NO_FATAL_FAILURE(expectPicture(catin));
    for (int i = 0; i < 600 && state(*g)["phase"] != "stay"; ++i) g->send("step 5");
    s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(unitOf(s, "player", 1)["sp"], 0) << "the gauge is emptied";

    // Turns until the boss falls: the party steps toward it and strikes; the boss answers.
    bool bossStruck = false;
    for (int t = 0; t < 12; ++t) {
        s = state(*g);
        if (s["phase"] != "stay") break;
        bool bossThere = false;
        for (const auto& c : s["cells"])
            if (c["type"] == "boss") bossThere = true;
        if (!bossThere) break;
        const double before = partyHp(s);
        // Two steps bring the party to row 5, the nearest it may stand to the boss.
        const Json after = turn(*g, t < 2 ? kFront : kStay);
        if (partyHp(after) < before) bossStruck = true;
    }
    EXPECT_TRUE(bossStruck) << "the boss's fan struck the party on one of its turns";
    // The gold the boss left is picked up by touches; the last pile clears the stage.
    g->send("step 120");
    s = state(*g);
    fallen = s;
    for (const auto& pile : s["gold"]) {
        const std::string where = std::to_string(pile["x"].get<double>()) + " " +
                                  std::to_string(pile["y"].get<double>() + s["mapY"].get<double>());
        g->send("touch began " + where);
        g->send("touch ended " + where);
        g->send("step 30");
    }
    g->settle([&] { return state(*g)["phase"] == "clear"; });
    s = state(*g);
    EXPECT_EQ(s["phase"], "clear") << s.dump() << g->log();
    for (const auto& c : s["cells"]) EXPECT_NE(c["type"], "boss") << c.dump();
}

TEST_F(BossStageE2E, TheBossEntersAttacksOnItsTurnsAndFallsToThePartyAfterASpecial) {
    Json first, second;
    ASSERT_NO_FATAL_FAILURE(playStage("11", first));
    // The same seed and touches play the same fight.
    ASSERT_NO_FATAL_FAILURE(playStage("11", second));
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace e2e
