// Turns of a quest stage played by touches through the driver against the reference server:
// the party steps into range, the attack scripts fell the enemies, their gold is picked up by
// walking and by a tap, a downed unit is revived through its window, and a picture is taken
// while a script plays. Two processes with the same seed and touches play the same battle.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "screen_picture.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

constexpr double kFront = 120;

struct Played {
    Json struck;   // after the first turn
    Json walked;   // after the second
    Json revived;  // after the tap on the pile and the revive
    std::string png;
};

class AttackPhaseE2E : public StageBattleE2E {
  protected:
    // Small spirits (no attack of their own) just out of reach on row 10, a strong striker of
    // two cells ahead on row 8 over the fifth slot.
    Stage stage() const override {
        return {fieldRows(14, {{8, "000020"}, {10, "110001"}}), enemyKinds({{230, 1}, {114, 25}})};
    }
    Played playOnce(const std::string& seed) {
        TempDir own;
        auto g = play(fixture({13, 13, 13, 162, 13}), seed, own.path());
        Played p;
        const std::string png = (own.path() / "strike.png").string();
        p.struck = turn(*g, kFront, 12, [&] { p.png = pictureBytes(*g, png); });
        p.walked = turn(*g, kFront);
        // The pile nobody walked over, taken by a tap.
        for (const auto& pile : p.walked["gold"]) {
            const std::string at =
                std::to_string(pile["x"].get<double>()) + " " +
                std::to_string(pile["y"].get<double>() + p.walked["mapY"].get<double>());
            g->send("touch began " + at);
            g->send("touch ended " + at);
            g->send("step 30");
        }
        // The downed unit's marker opens its window; its button pays and revives.
        const Json before = state(*g);
        for (const auto& c : before["cells"])
            if (c["type"] == "player" && c["hp"] == 0) {
                g->send("tap " + cellPoint(before, c["col"], c["row"]));
                g->send("step 10");
                EXPECT_TRUE(g->tapNamed("revive_ok")) << state(*g).dump();
                g->send("step 90");
            }
        p.revived = state(*g);
        return p;
    }
};

int count(const Json& s, const char* type, bool living) {
    int n = 0;
    for (const auto& c : s["cells"])
        if (c["type"] == type && (c["hp"].get<double>() > 0) == living) ++n;
    return n;
}

TEST_F(AttackPhaseE2E, EnemiesFallTheirGoldIsTakenAndADownedUnitIsRevived) {
    const Played a = playOnce("7");
    // The front move brought the three goblins into reach: all fell, each leaving 50 gold on
    // its cell; the striker downed the unit before it.
    EXPECT_EQ(a.struck["turn"], 1);
    EXPECT_EQ(a.struck["counters"]["enemyBuster"], 3) << a.struck.dump();
    EXPECT_EQ(count(a.struck, "enemy", true), 1);
    EXPECT_EQ(a.struck["gold"].size(), 3u) << a.struck.dump();
    EXPECT_EQ(count(a.struck, "player", false), 1) << a.struck.dump();
    // The next front move walks the first two slots onto two piles.
    EXPECT_EQ(a.walked["counters"]["gold"], 100) << a.walked.dump();
    EXPECT_EQ(a.walked["gold"].size(), 1u);
    // The tap took the third; the revive cost a hundred and the unit stands again.
    EXPECT_EQ(a.revived["counters"]["gold"], 50) << a.revived.dump();
    EXPECT_EQ(count(a.revived, "player", false), 0) << a.revived.dump();
    EXPECT_EQ(a.revived["phase"], "stay");

    // The picture while the scripts play: a PNG of the screen's size with a field on it.
    SDL_RWops* rw = SDL_RWFromConstMem(a.png.data(), static_cast<int>(a.png.size()));
    ASSERT_NE(rw, nullptr);
    ASSERT_TRUE(IMG_isPNG(rw)) << "not a PNG";
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 480);
    const auto* px = static_cast<const Uint32*>(shot->pixels);
    int differing = 0;
    for (int y = 0; y < shot->h; y += 7)
        for (int x = 0; x < shot->w; x += 7)
            if (px[y * (shot->pitch / 4) + x] != px[0]) ++differing;
    SDL_FreeSurface(shot);
    EXPECT_GT(differing, 100) << "the picture is blank";

    const Played b = playOnce("7");
    EXPECT_EQ(a.struck, b.struck);
    EXPECT_EQ(a.walked, b.walked);
    EXPECT_EQ(a.revived, b.revived);
    expectSamePicture(a.png, b.png);
}

}  // namespace
}  // namespace e2e
