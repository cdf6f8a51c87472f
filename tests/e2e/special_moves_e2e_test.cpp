// Special moves played by touches through the driver against the reference server, every
// gauge full from the start: a party unit heals a struck ally from the special bar (file 1),
// then in the attack phase an enemy casts its webs on the party (file 17, a picture
// mid-effect); another enemy fires its ring of shots (file 9), one of which runs down onto a
// party unit; after each the battle is back at input and the user's gauge is empty.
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
    // One enemy in the first window, on the screen, in row 8 of the column given.
    void putEnemy(int no, int col) {
        std::string row8 = "000000";
        row8[static_cast<std::size_t>(col - 1)] = '1';
        putStage({"000000", "000000", "000000", "000000", "000000", "000000", "000000", row8,
                  "000000", "000000", "000000", "000000", "000000", "000000"},
                 {{"1", {{"lv", 20}, {"no", no}, {"par", 0}}}});
    }
    // The healer and a unit of 12 (on row 12 of columns 1 and 2) against one enemy, every gauge
    // full from the start.
    std::unique_ptr<GameProcess> playFull(int enemy, const std::filesystem::path& dir,
                                          int enemyCol = 4) {
        putEnemy(enemy, enemyCol);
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
    static Json unitOf(const Json& s, const char* type, int index = -1) {
        for (const auto& c : s["cells"])
            if (c["type"] == type && (index < 0 || c["index"] == index)) return c;
        return nullptr;
    }
    static double partyHp(const Json& s) {
        double hp = 0;
        for (const auto& c : s["cells"])
            if (c["type"] == "player") hp += c["hp"].get<double>();
        return hp;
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

    // The weaver strikes the healer's ally by hand first, so that the heal has hp to give.
    const Json ally = unitOf(s, "player", 2);
    ASSERT_FALSE(ally.is_null()) << s.dump();
    const std::string strike = "battle-strike " + weaver["col"].dump() + " " +
                               weaver["row"].dump() + " " + ally["col"].dump() + " " +
                               ally["row"].dump() + " 300";
    ASSERT_TRUE(g->send(strike).value_or(Json())["ok"] == true) << g->log();
    g->send("step 60");
    const double struck = unitOf(state(*g), "player", 2)["hp"].get<double>();
    ASSERT_LT(struck, ally["hp"].get<double>());

    // The special bar of slot 1, held and let go on its cell, fires its special.
    const std::string at = cellPoint(s, healer["col"], healer["row"]);
    fireFromSpecialBar(*g, at);
    ASSERT_EQ(state(*g)["phase"], "event") << state(*g).dump() << g->log();
    for (int i = 0; i < 600 && state(*g)["phase"] != "stay"; ++i) g->send("step 5");
    s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(s["turn"], 0) << "a party special uses no turn";
    EXPECT_GT(unitOf(s, "player", 2)["hp"].get<double>(), struck) << "the heal raised the hp";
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

TEST_F(SpecialMovesE2E, AnEnemysRingOfShotsLandsAHitAndTheBattleGoesOn) {
    TempDir own;
    // Four rows above the unit of column 2: the ring's shot straight down ends on it.
    auto g = playFull(kFireEater, own.path(), 2);
    Json s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    const Json eater = unitOf(s, "enemy");
    ASSERT_FALSE(eater.is_null()) << s.dump();
    ASSERT_GT(eater["sp"].get<double>(), 0) << eater.dump();

    const auto ring = own.path() / "special_ring.png";
    bool pictured = false;
    const double hpBefore = partyHp(s);
    double hpAfterRing = 0;
    s = turn(*g, kStay, 1, [&] {
        for (int i = 0; i < 2000 && calls(state(*g), "specialAttack") == 0; ++i) g->send("step 1");
        g->send("step 130");  // past the cut-in, the shots on their way
        pictured = g->send("png " + ring.string()).value_or(Json())["ok"] == true;
        // Done empties the gauge; the eater's own attack comes only after it.
        for (int i = 0; i < 600; ++i) {
            const Json now = state(*g);
            const Json e = unitOf(now, "enemy");
            if (e.is_null() || e["sp"].get<double>() < 1) {
                hpAfterRing = partyHp(now);
                break;
            }
            g->send("step 1");
        }
    });
    ASSERT_TRUE(pictured) << g->log();
    EXPECT_GT(hpAfterRing, 0);
    EXPECT_LT(hpAfterRing, hpBefore) << "a shot of the ring struck the party";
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
