// Specials that strike every opponent, played by touches through the driver against the
// reference server: a party unit fires its arrow walls from the special bar (a picture while
// the arrows fly), then an enemy fires its slash storm in its attack phase; after each the
// battle is back at input with every opponent's hp lowered.
#include <filesystem>
#include <map>
#include <string>

#include "screen_picture.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kStay = 200;
// Both sides of the light attribute, so no attribute doubles a blow; the levels keep every
// unit standing through the other side's special.
constexpr int kBell = 248;     // does not attack; its special runs the arrow walls
constexpr int kSlasher = 107;  // its special runs the slash storm

class SpecialWavesE2E : public StageBattleE2E {
  protected:
    std::int64_t area() const override { return 2600 + aid % 90; }
    Stage stage() const override {
        return {fieldRows(12, {{5, "000001"}}), enemyKinds({{kSlasher, 22}})};
    }
    static Json unitOf(const Json& s, const char* type, int index) {
        for (const auto& c : s["cells"])
            if (c["type"] == type && c["index"] == index) return c;
        return nullptr;
    }
    static Json enemy(const Json& s) {
        for (const auto& c : s["cells"])
            if (c["type"] == "enemy") return c;
        return nullptr;
    }
};

TEST_F(SpecialWavesE2E, APartyUnitAndAnEnemyFireTheirStrikesOnAllAndTheBattleGoesOn) {
    TempDir own;
    std::filesystem::copy(std::filesystem::path(TEST_BINARY_DIR) / "assets" / "image",
                          own.path() / "image", std::filesystem::copy_options::recursive);
    Json battle = fixture({kBell, kBell, kBell, kBell, kBell});
    for (auto& u : battle["player"]["units"]) u["lv"] = 60;
    battle["player"]["units"][0]["lv"] = 35;
    battle["player"]["gauge"] = 999;
    auto g = play(battle, "3", own.path());

    // The bell's special bar, held and let go on its cell, fires the arrow walls.
    Json s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    const Json bell = unitOf(s, "player", 1);
    const Json target = enemy(s);
    ASSERT_FALSE(bell.is_null()) << s.dump();
    ASSERT_FALSE(target.is_null()) << s.dump();
    const double enemyHp = target["hp"].get<double>();
    const std::string at = cellPoint(s, bell["col"], bell["row"]);
    fireFromSpecialBar(*g, at);
    ASSERT_EQ(state(*g)["phase"], "event") << state(*g).dump() << g->log();
    // Past the cut-in (about 1.8 s), 1.5 s into the arrows and the fire storm.
    g->send("step 200");
    const auto walls = own.path() / "arrow_walls.png";
    ASSERT_TRUE(g->send("png " + walls.string()).value_or(Json())["ok"] == true);
    ASSERT_NO_FATAL_FAILURE(expectPicture(walls));
    for (int i = 0; i < 600 && state(*g)["phase"] != "stay"; ++i) g->send("step 5");
    s = state(*g);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    EXPECT_EQ(unitOf(s, "player", 1)["sp"], 0) << "the bell's gauge is emptied";
    const Json struck = enemy(s);
    ASSERT_FALSE(struck.is_null()) << "the enemy survives four waves: " << s.dump();
    EXPECT_LT(struck["hp"].get<double>(), enemyHp) << struck.dump();

    // The next turn's attack phase: the enemy fires its slash storm before its attack.
    std::map<int, double> partyHp;
    for (const auto& c : s["cells"])
        if (c["type"] == "player") partyHp[c["index"].get<int>()] = c["hp"].get<double>();
    ASSERT_EQ(partyHp.size(), 5u) << s.dump();
    s = turn(*g, kStay);
    ASSERT_EQ(s["phase"], "stay") << s.dump() << g->log();
    const Json slasher = enemy(s);
    ASSERT_FALSE(slasher.is_null()) << s.dump();
    // Emptied when its special was done; its own attack and the blows it took since add a few.
    EXPECT_LT(slasher["sp"].get<double>(), 10) << "the enemy fired its special: " << slasher.dump();
    for (const auto& [index, before] : partyHp) {
        const Json u = unitOf(s, "player", index);
        ASSERT_FALSE(u.is_null()) << index;
        EXPECT_LT(u["hp"].get<double>(), before) << "party slot " << index << " struck";
    }
}

}  // namespace
}  // namespace e2e
