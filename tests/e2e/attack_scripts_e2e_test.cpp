// Attack scripts in a quest stage played by touches through the driver against the reference
// server: a party carrying a shot at the nearest, a fixed-direction volley, a strike by the
// attacker and an effect on the target meets enemies that shoot back; a picture is taken while
// a shot flies with its trail. Two processes with the same seed and touches play alike.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "screen_picture.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kFront = 120;
constexpr int kTurns = 3;

// What each script family draws that no other script on this field does.
const std::map<std::string, std::string>& signatures() {
    static const std::map<std::string, std::string> table{
        {"weapon/172_", "party: shot at the nearest with a trail"},
        {"weapon/tornado_", "party: fixed-direction volley with its tornado"},
        {"weapon/e_s2_1", "party: two slashes by the attacker"},
        {"weapon/37_1", "party: orbs on the target"},
        {"weapon/82_", "enemy: charged spark with a trail"},
        {"weapon/4_1", "enemy: volley at the nearest"},
    };
    return table;
}

struct Seen {
    std::set<std::string> signs;
    std::set<std::pair<double, double>> sparkPoints;  // where spark images stand, in their group
};

void collectImages(const Json& node, Seen& seen) {
    if (node.contains("image") && node["image"].is_string()) {
        const std::string path = node["image"].get<std::string>();
        for (const auto& [sign, what] : signatures())
            if (path.find(sign) != std::string::npos) seen.signs.insert(sign);
        if (path.find("weapon/82_") != std::string::npos)
            seen.sparkPoints.insert({node["x"].get<double>(), node["y"].get<double>()});
    }
    if (node.contains("children"))
        for (const auto& c : node["children"]) collectImages(c, seen);
}

struct Played {
    Json start;
    std::vector<Json> turns;      // the battle after each turn
    std::set<std::string> drawn;  // the signatures seen during the attack phases
    std::string png;
    std::size_t trailPoints = 0;  // spark images apart when the picture was taken
};

class AttackScriptsE2E : public StageBattleE2E {
  protected:
    std::int64_t area() const override { return 200 + aid % 90; }

    // Spark shooters two rows ahead of the party's first step, archers just in front of them,
    // two more shooters behind.
    Stage stage() const override {
        return {fieldRows(14, {{7, "010100"}, {9, "101010"}, {10, "202020"}}),
                enemyKinds({{20, 3}, {12, 1}})};
    }

    // Turns of the front move; the scene is read every few frames of each attack phase, and
    // the picture is taken the first time a spark flies with its trail behind it.
    Played playOnce(const std::string& seed) {
        TempDir own;
        // The downloaded art, as the title's download leaves it: the scripts draw it.
        std::filesystem::copy(std::filesystem::path(TEST_BINARY_DIR) / "assets" / "image",
                              own.path() / "image", std::filesystem::copy_options::recursive);
        Json battle = fixture({13, 172, 100, 22, 38});
        for (auto& u : battle["player"]["units"]) u["lv"] = 40;
        auto g = play(battle, seed, own.path());
        Played p;
        const std::string png = (own.path() / "volley.png").string();
        p.start = state(*g);
        for (int t = 0; t < kTurns; ++t) {
            const int before = state(*g)["turn"].get<int>();
            const std::string at = std::to_string(kFront) + " 455";
            g->send("touch began " + at);
            g->send("touch ended " + at);
            for (int i = 0; i < 1500; ++i) {
                g->send("step 3");
                const Json s = state(*g);
                if (s["phase"] == "attackplayer") {
                    Seen seen;
                    const auto scene = g->send("scene");
                    if (scene) collectImages((*scene)["scene"], seen);
                    p.drawn.insert(seen.signs.begin(), seen.signs.end());
                    // In flight, the spark has left copies behind it on its way.
                    if (p.png.empty() && seen.sparkPoints.size() >= 3) {
                        p.png = pictureBytes(*g, png);
                        p.trailPoints = seen.sparkPoints.size();
                    }
                }
                if (s["phase"] == "clear" || s["phase"] == "gameover") break;
                if (s["phase"] == "stay" && s["turn"].get<int>() > before) break;
            }
            g->send("step 60");
            p.turns.push_back(state(*g));
            if (p.turns.back()["phase"] != "stay") break;
        }
        return p;
    }
};

int living(const Json& s, const char* type) {
    int n = 0;
    for (const auto& c : s["cells"])
        if (c["type"] == type && c["hp"].get<double>() > 0) ++n;
    return n;
}

double partyHp(const Json& s) {
    double hp = 0;
    for (const auto& c : s["cells"])
        if (c["type"] == "player") hp += c["hp"].get<double>();
    return hp;
}

TEST_F(AttackScriptsE2E, EveryFamilyPlaysAndTheEnemiesShootBack) {
    const Played a = playOnce("5");
    const Json& start = a.start;
    ASSERT_FALSE(a.turns.empty());
    for (const auto& [sign, what] : signatures())
        EXPECT_TRUE(a.drawn.count(sign)) << what << " was never drawn";
    const Json& last = a.turns.back();
    EXPECT_LT(living(last, "enemy"), living(start, "enemy")) << last.dump();
    EXPECT_GT(last["counters"]["enemyBuster"].get<int>(), 0) << last.dump();
    EXPECT_LT(partyHp(last), partyHp(start)) << "no enemy shot struck";

    // The picture while the spark flies: a PNG of the screen's size with a field on it, kept
    // in the build folder to look at.
    ASSERT_FALSE(a.png.empty()) << "no spark flew with its trail";
    EXPECT_GE(a.trailPoints, 3u);
    std::ofstream(std::filesystem::path(TEST_BINARY_DIR) / "attack_scripts_volley.png",
                  std::ios::binary)
        << a.png;
    SDL_RWops* rw = SDL_RWFromConstMem(a.png.data(), static_cast<int>(a.png.size()));
    ASSERT_NE(rw, nullptr);
    ASSERT_TRUE(IMG_isPNG(rw)) << "not a PNG";
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 320);
    EXPECT_EQ(loaded->h, 480);
    SDL_FreeSurface(loaded);

    const Played b = playOnce("5");
    ASSERT_EQ(a.turns.size(), b.turns.size());
    for (std::size_t i = 0; i < a.turns.size(); ++i) EXPECT_EQ(a.turns[i], b.turns[i]) << i;
    EXPECT_EQ(a.drawn, b.drawn);
    expectSamePicture(a.png, b.png);
}

}  // namespace
}  // namespace e2e
