// The game's look through the driver, against stored reference pictures: the home
// carousel, a battle of five units against three enemy kinds, a summon's reveal and
// the evolution cut-scene. A change of the art shows here and is taken on purpose:
// ART_REFERENCE_UPDATE=1 stores the new pictures as the references. The opening and
// the first battle show only pictures of the first download group, and none fails.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/png_fixtures.h"
#include "stage_battle_e2e.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kReferences = fs::path(TEST_SOURCE_DIR) / "tests/e2e/reference";
const fs::path kShots = fs::path(TEST_BINARY_DIR) / "art_pictures";

struct Area {
    int x = 0, y = 0, w = 320, h = 480;
};

// How much of each area differs clearly (a channel apart by more than 48) from the
// reference: at most a quarter of a percent, which the renderer's rounding stays far
// under and one unit's new face goes over.
void expectLikeReference(const std::string& name, const fs::path& shot,
                         const std::vector<Area>& areas = {Area{}}) {
    fs::create_directories(kShots);
    fs::copy_file(shot, kShots / (name + ".png"), fs::copy_options::overwrite_existing);
    const fs::path reference = kReferences / (name + ".png");
    if (std::getenv("ART_REFERENCE_UPDATE")) {
        fs::create_directories(kReferences);
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(fs::exists(reference))
        << reference << " is missing: look at " << kShots / (name + ".png")
        << " and store it with ART_REFERENCE_UPDATE=1";
    const platform::testing::PngPixels now(shot), was(reference);
    ASSERT_TRUE(now.ok() && was.ok());
    ASSERT_EQ(now.width(), was.width());
    ASSERT_EQ(now.height(), was.height());
    for (const Area& area : areas) {
        int apart = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) {
                const SDL_Color p = now.at(x, y), q = was.at(x, y);
                const auto far = [](Uint8 u, Uint8 v) { return std::abs(int(u) - int(v)) > 48; };
                if (far(p.r, q.r) || far(p.g, q.g) || far(p.b, q.b)) ++apart;
            }
        EXPECT_LE(apart, area.w * area.h / 400)
            << name << ": " << apart << " pixels differ from the reference; look at "
            << kShots / (name + ".png");
    }
}

// The download group of every downloaded file the art manifest makes.
std::map<std::string, int> manifestTags() {
    std::ifstream in(fs::path(TEST_SOURCE_DIR) / "res/art/manifest.txt");
    std::map<std::string, int> tags;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, path, tag;
        words >> kind >> path >> tag;
        if (tag.size() == 5 && tag.starts_with("tag=")) tags[path] = tag[4] - '0';
    }
    return tags;
}

void collectImages(const Json& node, std::set<std::string>& seen) {
    if (node.contains("image") && node["image"].is_string())
        seen.insert(node["image"].get<std::string>());
    if (node.contains("children"))
        for (const auto& c : node["children"]) collectImages(c, seen);
}

class ArtPicturesE2E : public StageBattleE2E {
  protected:
    std::int64_t area() const override { return 600 + aid % 90; }
    Columns seed() const override {
        // Logged in today: no bonus window over the home.
        return {{"gold", number(12345)},  {"diamond", number(678)},
                {"unit", number(50)},     {"unitindex", number(6)},
                {"power", number(10)},    {"login", number(std::time(nullptr))},
                {"logincount", number(3)}};
    }
    void SetUp() override {
        if (!fs::is_directory(ART_PACKAGE_DIR "/data/core/images"))
            GTEST_SKIP() << "the packaged game art is not installed: the pictures are boxes";
        // The downloaded files, as the title's download leaves them.
        for (const char* folder : {"image", "sound"})
            fs::copy(fs::path(TEST_BINARY_DIR) / "assets" / folder, docs.path() / folder,
                     fs::copy_options::recursive);
        // The newcomer's guide over the home was read (closing it would download the art).
        std::ofstream(docs.path() / "msg_home_1") << "true";
        StageBattleE2E::SetUp();
    }
    // The picture of the screen now, in the documents folder.
    fs::path shot(GameProcess& g, const std::string& name) {
        const fs::path file = docs.path() / (name + ".png");
        EXPECT_TRUE(g.send("png " + file.string()));
        return file;
    }
    // No picture of the play failed to load.
    void expectEveryPictureLoaded(GameProcess& g) {
        const std::string log = g.log();
        EXPECT_EQ(log.find("image not loaded"), std::string::npos) << log;
    }
};

TEST_F(ArtPicturesE2E, TheHomeCarouselShowsThePartyFaces) {
    const Param me = Param::ofInteger(aid);
    live->db(kMain,
             "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,2,1,10),(?,3,4,10),"
             "(?,4,7,10),(?,5,10,10)",
             {me, me, me, me});
    live->db(kMain, "UPDATE `parties` SET `data1`='2,3,1,4,5' WHERE `id`=?", {me});
    game->send("player " + std::to_string(aid));
    settle([&] {
        const auto a = game->send("player");
        return a && (*a)["player"]["loading"] == 0 && (*a)["player"]["units"].size() == 5;
    });
    enter("mode_home", "{}", "chara_13");
    if (HasFatalFailure()) return;
    // Then the home's own loads (mail, alerts) answer.
    const auto loading = [&] {
        const auto a = game->send("state");
        return !a || (*a)["state"]["loading"]["shown"].get<bool>();
    };
    settle([&] { return !loading(); });
    // And the stamina check, which fills the header's gauge, in real time too.
    const auto recovered = [&] {
        const auto a = game->send("state");
        return a && (*a)["state"]["PLAYERS"].value("power", 0) == 20;
    };
    settle(recovered);
    ASSERT_TRUE(recovered()) << game->log();
    // The carousel comes to rest (its figures ease in again when the home redraws them).
    game->send("step 400");
    // The header's numbers and the carousel: the player's name holds the account's number,
    // and the buttons below may carry badges of other checks.
    expectLikeReference("home_carousel", shot(*game, "home"),
                        {{110, 0, 210, 50}, {0, 50, 320, 320}});
    expectEveryPictureLoaded(*game);
}

TEST_F(ArtPicturesE2E, ABattleShowsFiveUnitsAgainstThreeEnemyKinds) {
    putStage({"000000", "000000", "000000", "000000", "000000", "000000", "000000", "0b0000",
              "000000", "102030", "030201", "000000", "000000", "000000"},
             {{"1", {{"lv", 3}, {"no", 19}, {"par", 0}}},
              {"2", {{"lv", 3}, {"no", 25}, {"par", 0}}},
              {"3", {{"lv", 3}, {"no", 92}, {"par", 0}}}});
    auto g = play(fixture({1, 4, 7, 10, 15}), "3", docs.path());
    // The start's own motions (the bar's slide, the party's word) end first: when they began
    // depends on when the start's save was answered, in real time.
    g->send("step 300");
    expectLikeReference("battle_five_units", shot(*g, "battle"));
    expectEveryPictureLoaded(*g);
}

TEST_F(ArtPicturesE2E, ASummonRevealsItsUnit) {
    ASSERT_TRUE(game->send(
        R"(view mode_gacha_play {"case": 2, "qty": 1, "getData": [{"index": "2", "no": "169", "lv": "10", "exp": "0", "limit": "0"}]})"));
    settle([&] { return shows("best"); });
    ASSERT_TRUE(shows("best")) << game->log();
    game->send("step 40");
    expectLikeReference("summon_reveal", shot(*game, "reveal"));
    expectEveryPictureLoaded(*game);
}

TEST_F(ArtPicturesE2E, TheEvolutionCutSceneShowsBothForms) {
    ASSERT_TRUE(game->send(R"(view mode_evolution_play {"beforeNo": 1, "afterNo": 2})"));
    // The switch waits for a fade of the start that may still run: the scene's frames count
    // from the frame it begins.
    for (int i = 0; i < 600 && view() != "mode_evolution_play"; ++i) game->send("step 1");
    ASSERT_EQ(view(), "mode_evolution_play");
    game->send("step 200");
    expectLikeReference("evolution_before", shot(*game, "evolution_before"));
    game->send("step 240");
    expectLikeReference("evolution_after", shot(*game, "evolution_after"));
    expectEveryPictureLoaded(*game);
}

// The opening's carousel and confirmation, then the first battle (the tutorial, with the
// party a starter brings) over a few turns: every downloaded picture they show is fetched
// before the opening, in group 1.
TEST_F(ArtPicturesE2E, TheOpeningAndTheFirstBattleShowOnlyTheFirstDownload) {
    std::set<std::string> seen;
    const auto look = [&](GameProcess& g) {
        if (const auto scene = g.send("scene")) collectImages((*scene)["scene"], seen);
    };
    enter("mode_start", "{}", "advScene");
    if (HasFatalFailure()) return;
    // The story is skipped; the carousel comes once the screen's loads have answered.
    for (int i = 0; i < 400 && !shows("start_ok"); ++i) {
        game->send("step 5");
        usleep(10000);
        look(*game);
        if (shows("advSkip") && game->tapNamed("advSkip")) {
            game->send("step 30");
            look(*game);
            game->send("tap 220 320");  // yes, skip it
        }
    }
    ASSERT_TRUE(shows("start_ok")) << game->send("scene").value_or(Json()).dump() << game->log();
    game->send("step 60");
    look(*game);
    game->tapNamed("start_ok");
    game->send("step 30");
    look(*game);

    // Each starter's party as the opening grants it: the pick, 15, and 13 or 17.
    for (const std::vector<int>& party :
         {std::vector<int>{1, 15, 17}, {4, 15, 13}, {7, 15, 17}, {10, 15, 13}}) {
        Json first = fixture(party);
        first["post"]["area"] = 1;
        first["player"]["area"]["img"] = "1";
        auto g = play(first, "5", docs.path());
        look(*g);
        // Forward until the party has fought (the enemies stand far up the field).
        for (int t = 0; t < 14 && state(*g)["phase"] == "stay"; ++t) {
            turn(*g, 120, 0, [&] {
                for (int i = 0; i < 20; ++i) {
                    g->send("step 6");
                    look(*g);
                }
            });
            look(*g);
            g->tapNamed("messageVeil");
        }
        expectEveryPictureLoaded(*g);
    }
    const auto tags = manifestTags();
    int downloaded = 0;
    for (const std::string& path : seen) {
        if (path.find("image/document/") == std::string::npos) continue;
        ++downloaded;
        const auto tag = tags.find(path);
        ASSERT_NE(tag, tags.end()) << path << " is not in the manifest";
        EXPECT_EQ(tag->second, 1) << path << " is shown by the opening or the first battle";
    }
    EXPECT_GT(downloaded, 8);
    expectEveryPictureLoaded(*game);
}

}  // namespace
}  // namespace e2e
