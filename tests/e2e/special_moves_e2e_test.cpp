// Special moves played by touches through the driver against the reference server, every
// gauge full from the start: a party unit heals the party from the special bar (file 1), then
// in the attack phase an enemy casts its webs on the party (file 17, a picture mid-effect);
// another enemy fires its ring of shots (file 9); after each the battle is back at input and
// the user's gauge is empty.
#include <filesystem>
#include <string>

#include "screen_picture.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kStay = 200;
constexpr int kHealer = 117;    // special 1: file 1, heals every living ally
constexpr int kWeaver = 36;     // special 17: file 17, confines every party unit
constexpr int kFireEater = 80;  // special 9: file 9, twelve shots all around

class SpecialMovesE2E : public StageBattleE2E {
  protected:
    std::int64_t area() const override { return 100 + aid % 90; }
    // One enemy in the first window, on the screen.
    void putEnemy(int no) {
        putStage({"000000", "000000", "000000", "000000", "000000", "000000", "000000", "000100",
                  "000000", "000000", "000000", "000000", "000000", "000000"},
                 {{"1", {{"lv", 20}, {"no", no}, {"par", 0}}}});
    }
    // The healer and a unit of 12 against one enemy, every gauge full from the start.
    std::unique_ptr<GameProcess> playFull(int enemy, const std::filesystem::path& dir) {
        putEnemy(enemy);
        Json battle = fixture({kHealer, 12});
        battle["player"]["gauge"] = 999;
        return play(battle, "5", dir);
    }
    static int calls(const Json& s, const char* what) {
        int n = 0;
        for (const auto& c : s["calls"])
            if (c == what) ++n;
        return n;
    }
    static Json unitOf(const Json& s, const char* type) {
        for (const auto& c : s["cells"])
            if (c["type"] == type) return c;
        return nullptr;
    }
};

TEST_F(SpecialMovesE2E, APartyHealAndAnEnemysWebsPlayAndTheBattleGoesOnWithEmptyGauges) {
    TempDir own;
    auto g = playFull(kWeaver, own.path());
    Json s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    const Json healer = unitOf(s, "player");
    ASSERT_FALSE(healer.is_null()) << s.dump();
    ASSERT_GT(healer["sp"].get<double>(), 0) << healer.dump();
    const Json weaver = unitOf(s, "enemy");
    ASSERT_FALSE(weaver.is_null()) << s.dump();
    ASSERT_GT(weaver["sp"].get<double>(), 0) << weaver.dump();

    // The special bar of slot 1, held and let go on its cell, fires its special.
    const std::string at = cellPoint(s, healer["col"], healer["row"]);
    fireFromSpecialBar(*g, at);
    ASSERT_EQ(state(*g)["phase"], "event") << state(*g).dump() << g->log();
    for (int i = 0; i < 600 && state(*g)["phase"] != "stay"; ++i) g->send("step 5");
    s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(s["turn"], 0) << "a party special uses no turn";
    for (const auto& c : s["cells"]) {
        if (c["type"] == "player" && c["index"] == 1) {
            EXPECT_EQ(c["sp"], 0) << c.dump();
        }
    }

    // A move: in the attack phase the weaver fires its webs before its own attack.
    const auto webs = own.path() / "special_webs.png";
    bool pictured = false;
    const int before = calls(s, "specialAttack");
    s = turn(*g, kStay, 1, [&] {
        for (int i = 0; i < 2000 && calls(state(*g), "specialAttack") == before; ++i)
            g->send("step 1");
        // The cut-in (about 1.8 s), then the webs half way to the party.
        g->send("step 136");
        pictured = g->send("png " + webs.string()).value_or(Json())["ok"] == true;
    });
    ASSERT_TRUE(pictured) << g->log();
    EXPECT_EQ(calls(s, "specialAttack"), 2) << s.dump();
    ASSERT_NO_FATAL_FAILURE(expectPicture(webs));
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(s["turn"], 1);
    const Json after = unitOf(s, "enemy");
    ASSERT_FALSE(after.is_null()) << s.dump();
    EXPECT_LT(after["sp"].get<double>(), 5) << "the weaver's gauge was emptied: " << after.dump();
    int confined = 0;
    for (const auto& c : s["cells"])
        if (c["type"] == "player" && c["states"]["Confine"][0].get<int>() > 0) ++confined;
    EXPECT_GT(confined, 0) << s.dump();
}

TEST_F(SpecialMovesE2E, AnEnemysRingOfShotsFliesAndTheBattleGoesOn) {
    TempDir own;
    auto g = playFull(kFireEater, own.path());
    Json s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    const Json eater = unitOf(s, "enemy");
    ASSERT_FALSE(eater.is_null()) << s.dump();
    ASSERT_GT(eater["sp"].get<double>(), 0) << eater.dump();

    const auto ring = own.path() / "special_ring.png";
    bool pictured = false;
    s = turn(*g, kStay, 1, [&] {
        for (int i = 0; i < 2000 && calls(state(*g), "specialAttack") == 0; ++i) g->send("step 1");
        g->send("step 130");  // past the cut-in, the shots on their way
        pictured = g->send("png " + ring.string()).value_or(Json())["ok"] == true;
    });
    ASSERT_TRUE(pictured) << g->log();
    EXPECT_EQ(calls(s, "specialAttack"), 1) << s.dump();
    ASSERT_NO_FATAL_FAILURE(expectPicture(ring));
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(s["turn"], 1);
    const Json after = unitOf(s, "enemy");
    ASSERT_FALSE(after.is_null()) << s.dump();
    EXPECT_LT(after["sp"].get<double>(), 5) << "the gauge was emptied: " << after.dump();
}

}  // namespace
}  // namespace e2e
