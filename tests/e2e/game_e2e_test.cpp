// The game executable end to end: its options, its driver, and the launch
// against the running reference server (scripts/db.sh start).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game_process.h"

namespace e2e {
namespace {

std::vector<std::string> serverArgs(const Servers& s, const TempDir& docs) {
    return {"--documents", docs.path().string(), "--server-main", s.main,        "--server-sub",
            s.sub,         "--server-subex",     s.subex,         "--time-zone", "Asia/Tokyo"};
}

// The value at a key of the state dump.
Json state(GameProcess& game) {
    auto answer = game.send("state");
    if (!answer || !(*answer)["ok"].get<bool>()) return Json();
    return (*answer)["state"];
}

std::string view(GameProcess& game) {
    const Json s = state(game);
    return s.is_object() && s["view"].is_string() ? s["view"].get<std::string>() : "";
}

Json step(GameProcess& game, int frames) {
    auto answer = game.send("step " + std::to_string(frames));
    return answer ? *answer : Json();
}

// Objects of the scene below `node` whose field equals the value.
void collect(const Json& node, const std::string& field, const std::string& value,
             std::vector<Json>& out) {
    if (node.contains(field) && node[field] == value) out.push_back(node);
    if (node.contains("children")) {
        for (const auto& c : node["children"]) collect(c, field, value, out);
    }
}

Json layer(const Json& scene, const std::string& name) {
    for (const auto& c : scene["children"]) {
        if (c["name"] == name) return c;
    }
    return Json();
}

class GameE2E : public ::testing::Test {
  protected:
    GameE2E() : servers(Servers::fromEnvironment()) {}
    void SetUp() override { game = std::make_unique<GameProcess>(serverArgs(servers, docs)); }
    bool serverUp() const { return reachable(servers.main); }
    std::string notReachable() const {
        return "the reference server is not reachable at " + servers.main +
               " (start it with scripts/db.sh start)";
    }

    Servers servers;
    TempDir docs;
    std::unique_ptr<GameProcess> game;
};

TEST_F(GameE2E, StartUpGetsTheServerClockWhichTicksOncePerVirtualSecond) {
    if (!serverUp()) GTEST_SKIP() << notReachable();
    std::int64_t clock = 0;
    for (int i = 0; i < 600 && clock == 0; ++i) {
        ASSERT_TRUE(step(*game, 1)["ok"].get<bool>());
        clock = state(*game)["TimeMaster"].get<std::int64_t>();
    }
    ASSERT_GT(clock, 0) << game->log();
    // The server's clock is this machine's.
    EXPECT_LT(std::llabs(clock - static_cast<std::int64_t>(std::time(nullptr))), 120);
    step(*game, 600);
    EXPECT_EQ(state(*game)["TimeMaster"].get<std::int64_t>(), clock + 10);
    step(*game, 60);
    EXPECT_EQ(state(*game)["TimeMaster"].get<std::int64_t>(), clock + 11);
}

TEST_F(GameE2E, TheLogoShowsThenTheNoticePageAfterItsWait) {
    step(*game, 10);
    EXPECT_EQ(view(*game), "mode_logo");
    auto scene = game->send("scene");
    ASSERT_TRUE(scene);
    std::vector<Json> logos;
    collect(layer((*scene)["scene"], "camera"), "image", "extension/logo/logo_vertical.png", logos);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_TRUE(logos[0]["loaded"].get<bool>());
    EXPECT_DOUBLE_EQ(logos[0]["x"].get<double>(), 160);

    // The logo waits about two seconds, then the white fade brings the page.
    step(*game, 100);
    EXPECT_EQ(view(*game), "mode_logo");
    step(*game, 45);
    EXPECT_EQ(view(*game), "mode_title_message");
    scene = game->send("scene");
    ASSERT_TRUE(scene);
    std::vector<Json> pages;
    collect(layer((*scene)["scene"], "camera"), "name", "title_message", pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["children"].size(), 13u);
    logos.clear();
    collect((*scene)["scene"], "image", "extension/logo/logo_vertical.png", logos);
    EXPECT_TRUE(logos.empty());
}

TEST_F(GameE2E, ATouchSkipsTheLogosWait) {
    step(*game, 20);
    ASSERT_EQ(view(*game), "mode_logo");
    ASSERT_TRUE(game->send("tap 160 240"));
    step(*game, 1);
    EXPECT_EQ(state(*game)["nextView"], "mode_title_message");
    step(*game, 20);
    EXPECT_EQ(view(*game), "mode_title_message");
}

TEST_F(GameE2E, ATouchOnTheNoticePageAsksForTheTitle) {
    step(*game, 20);
    game->send("tap 160 240");
    step(*game, 20);
    ASSERT_EQ(view(*game), "mode_title_message");
    step(*game, 600);
    EXPECT_EQ(view(*game), "mode_title_message");
    game->send("touch began 100 300");
    step(*game, 2);
    game->send("touch ended 100 300");
    step(*game, 30);
    EXPECT_EQ(view(*game), "mode_title");
}

TEST_F(GameE2E, BadCommandsAnswerAnErrorAndTheDriverGoesOn) {
    for (const char* bad : {"",
                            "jump",
                            "step -1",
                            "step many",
                            "touch began 1",
                            "touch up 1 2",
                            "tap x 2",
                            "alert 1",
                            "alert two",
                            "submit",
                            "type hello",
                            "png /nonexistent-folder/x.png",
                            "system",
                            "system sleep",
                            "loading",
                            "loading spin",
                            "view",
                            "view mode_logo {\"a\":",
                            "view mode_logo [1]",
                            "scene-row",
                            "scene-row one",
                            "scene-row 1 2 x"}) {
        SCOPED_TRACE(bad);
        auto answer = game->send(bad);
        ASSERT_TRUE(answer);
        EXPECT_FALSE((*answer)["ok"].get<bool>());
        EXPECT_TRUE((*answer)["error"].is_string());
    }
    auto answer = step(*game, 3);
    EXPECT_TRUE(answer["ok"].get<bool>());
    EXPECT_EQ(answer["frame"], 3);
    EXPECT_TRUE(game->send("help").value()["ok"].get<bool>());
    EXPECT_TRUE(game->send("quit").value()["ok"].get<bool>());
    EXPECT_EQ(game->wait(5000), 0);
}

TEST_F(GameE2E, SavesAPictureOfTheStage) {
    step(*game, 30);
    const auto file = docs.path() / "stage.png";
    auto answer = game->send("png " + file.string());
    ASSERT_TRUE(answer);
    ASSERT_TRUE((*answer)["ok"].get<bool>()) << answer->dump();
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Whether the scene dump holds an object of that name.
bool hasObject(const Json& scene, const std::string& name) {
    std::vector<Json> found;
    collect(scene, "name", name, found);
    return !found.empty();
}

// A picture of the stage saved by the driver, read back pixel by pixel.
class Shot {
  public:
    Shot(GameProcess& game, const std::filesystem::path& file) {
        auto saved = game.send("png " + file.string());
        if (!saved || !(*saved)["ok"].get<bool>()) return;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return;
        shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Shot() { SDL_FreeSurface(shot_); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return shot_ != nullptr; }
    int brightness(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(shot_->pixels) + y * shot_->pitch + x * 4;
        return p[0] + p[1] + p[2];
    }
    // Pixels of the box darker than the limit.
    int darkIn(int x0, int y0, int x1, int y1, int limit) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += brightness(x, y) < limit;
        return n;
    }

  private:
    SDL_Surface* shot_ = nullptr;
};

// The window lies across the bottom of the stage, lighter than the scene
// above it, and its text leaves dark pixels inside it.
void expectSpeechWindow(const Shot& shot) {
    EXPECT_GT(shot.brightness(300, 465), shot.brightness(300, 200) + 150);
    EXPECT_GT(shot.darkIn(5, 375, 200, 420, 250), 50);
}

// Touches until the story player's scene is gone.
void playToTheEnd(GameProcess& game) {
    auto scene = game.send("scene");
    ASSERT_TRUE(scene);
    ASSERT_TRUE(hasObject((*scene)["scene"], "advScene"));
    bool ended = false;
    for (int i = 0; i < 60 && !ended; ++i) {
        game.send("tap 160 240");
        step(game, 120);
        scene = game.send("scene");
        ASSERT_TRUE(scene);
        ended = !hasObject((*scene)["scene"], "advScene");
    }
    EXPECT_TRUE(ended) << "the scene did not end after 60 touches";
}

// A built-in story scene played to its end by touches, with a picture of
// one of its frames showing the speech window and its text.
TEST_F(GameE2E, ABuiltInSceneIsPlayedToItsEndByTouches) {
    step(*game, 30);
    auto started = game->send("story battle_area");
    ASSERT_TRUE(started);
    ASSERT_TRUE((*started)["ok"].get<bool>()) << started->dump();
    step(*game, 90);  // the dimming fades in, the first line is typed

    const Shot shot(*game, docs.path() / "story.png");
    ASSERT_TRUE(shot.ok());
    expectSpeechWindow(shot);
    playToTheEnd(*game);
}

// An area's introduction as the server keeps it: read from its stageMasters
// row, its first step drawn over the area's backdrop, then played to its end.
TEST_F(GameE2E, AnAreaIntroductionIsPlayedFromItsServerRow) {
    if (!serverUp()) GTEST_SKIP() << notReachable();
    // The area's map tiles, as the title's download leaves them.
    const auto tiles = std::filesystem::path("image/document/map/1");
    std::filesystem::create_directories(docs.path() / tiles);
    std::filesystem::copy(std::filesystem::path(TEST_BINARY_DIR) / "assets" / tiles,
                          docs.path() / tiles, std::filesystem::copy_options::recursive);
    step(*game, 30);
    auto started = game->send("scene-row 1");
    ASSERT_TRUE(started);
    ASSERT_TRUE((*started)["ok"].get<bool>()) << started->dump() << game->log();
    step(*game, 90);

    const Shot shot(*game, docs.path() / "area_1.png");
    ASSERT_TRUE(shot.ok());
    // The backdrop's tiles fill the stage above the window, right of the guide
    // and below the skip button; without them it is the dimmed black stage.
    const int upper = 150 * 130;
    EXPECT_LT(shot.darkIn(160, 40, 310, 170, 120), upper / 10);
    expectSpeechWindow(shot);
    playToTheEnd(*game);
}

// The start option plays a row's scene over the first screen, as a
// developer watches it in the window.
TEST_F(GameE2E, TheSceneRowOptionPlaysTheRowOverTheFirstScreen) {
    if (!serverUp()) GTEST_SKIP() << notReachable();
    auto args = serverArgs(servers, docs);
    args.insert(args.end(), {"--scene-row", "1"});
    game = std::make_unique<GameProcess>(args);
    // The rows come over the network in real time, beside the virtual frames.
    bool playing = false;
    for (int i = 0; i < 300 && !playing; ++i) {
        step(*game, 2);
        auto scene = game->send("scene");
        ASSERT_TRUE(scene);
        playing = hasObject((*scene)["scene"], "advScene");
        if (!playing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(playing) << game->log();
    step(*game, 90);
    const Shot shot(*game, docs.path() / "option.png");
    ASSERT_TRUE(shot.ok());
    expectSpeechWindow(shot);
    playToTheEnd(*game);
}

// A missing row or scene is the command's error, saying which; nothing plays.
TEST_F(GameE2E, SceneRowsWithoutASceneAnswerAnError) {
    if (!serverUp()) GTEST_SKIP() << notReachable();
    step(*game, 30);
    const std::pair<const char*, const char*> cases[] = {
        {"scene-row 999999", "no stageMasters row for area 999999"},
        {"scene-row 1 1", "stage 1-1 has no scene"},
        {"scene-row 1 99 e", "no stageDatas row for stage 1-99 (after)"},
    };
    for (const auto& [command, why] : cases) {
        auto answer = game->send(command);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["error"], why) << command;
    }
    auto scene = game->send("scene");
    ASSERT_TRUE(scene);
    EXPECT_FALSE(hasObject((*scene)["scene"], "advScene"));
}

// The clock as the state dump shows it, once the launch request has answered.
std::int64_t launchClock(GameProcess& game) {
    std::int64_t clock = 0;
    for (int i = 0; i < 600 && clock == 0; ++i) {
        step(game, 1);
        clock = state(game)["TimeMaster"].get<std::int64_t>();
    }
    return clock;
}

TEST_F(GameE2E, SuspendVeilsTheStageAndResumeReadsTheServerClockAgain) {
    if (!serverUp()) GTEST_SKIP() << notReachable();
    const std::int64_t clock = launchClock(*game);
    ASSERT_GT(clock, 0) << game->log();

    ASSERT_TRUE(game->send("system suspend").value()["ok"].get<bool>());
    step(*game, 1);
    auto scene = game->send("scene");
    ASSERT_TRUE(scene);
    std::vector<Json> veils;
    collect((*scene)["scene"], "name", "SuspendRect", veils);
    ASSERT_EQ(veils.size(), 1u);
    EXPECT_DOUBLE_EQ(veils[0]["x"].get<double>(), 240);  // (-100, -100), 680 x 680
    EXPECT_DOUBLE_EQ(veils[0]["y"].get<double>(), 240);
    // It lies above every layer of the game.
    const auto& top = (*scene)["scene"]["children"];
    bool aboveLayers = false;
    for (const auto& c : top) {
        if (c["name"] == "slideBlocker") aboveLayers = false;
        if (c["name"] == "SuspendRect") aboveLayers = true;
    }
    EXPECT_TRUE(aboveLayers);

    // Three seconds away from the game: the virtual clock stood still, the
    // server's did not, and the resume reads it again.
    usleep(3000000);
    const std::int64_t before = state(*game)["TimeMaster"].get<std::int64_t>();
    ASSERT_TRUE(game->send("system resume").value()["ok"].get<bool>());
    std::int64_t after = before;
    for (int i = 0; i < 30 && after < before + 2; ++i) {
        step(*game, 1);
        usleep(20000);
        after = state(*game)["TimeMaster"].get<std::int64_t>();
    }
    EXPECT_GE(after, before + 2) << game->log();
    scene = game->send("scene");
    veils.clear();
    collect((*scene)["scene"], "name", "SuspendRect", veils);
    EXPECT_TRUE(veils.empty());
    // The one-second timer runs on from the new value.
    step(*game, 60);
    EXPECT_EQ(state(*game)["TimeMaster"].get<std::int64_t>(), after + 1);
    EXPECT_TRUE(game->send("system exit").value()["ok"].get<bool>());
    EXPECT_TRUE(step(*game, 1)["ok"].get<bool>());
}

TEST_F(GameE2E, TheLoadingOverlayAsksAfterThirtySecondsAndItsAnswersAreKept) {
    ASSERT_TRUE(game->send("loading show").value()["ok"].get<bool>());
    step(*game, 1);
    EXPECT_TRUE(state(*game)["loading"]["shown"].get<bool>());
    // 600 steps of 50 ms are 1800 frames.
    step(*game, 1780);
    EXPECT_TRUE(state(*game)["alerts"].empty());
    step(*game, 30);
    Json s = state(*game);
    ASSERT_EQ(s["alerts"].size(), 1u);
    EXPECT_EQ(s["alerts"][0]["buttons"].size(), 2u);
    EXPECT_GE(s["loading"]["count"].get<int>(), 600);

    // Wait on: the count starts again and the overlay keeps turning.
    ASSERT_TRUE(game->send("alert 1").value()["ok"].get<bool>());
    step(*game, 2);
    s = state(*game);
    EXPECT_TRUE(s["alerts"].empty());
    EXPECT_TRUE(s["loading"]["shown"].get<bool>());
    EXPECT_LT(s["loading"]["count"].get<int>(), 10);

    // Back to the title: the request is seen.
    step(*game, 1830);
    ASSERT_EQ(state(*game)["alerts"].size(), 1u);
    ASSERT_TRUE(game->send("alert 2").value()["ok"].get<bool>());
    step(*game, 2);
    s = state(*game);
    EXPECT_EQ(s["asked"]["view"], "mode_title");
    EXPECT_TRUE(s["asked"]["refused"].is_null());

    ASSERT_TRUE(game->send("loading hide").value()["ok"].get<bool>());
    s = state(*game);
    EXPECT_FALSE(s["loading"]["shown"].get<bool>());
    EXPECT_EQ(s["loading"]["count"], 0);
}

TEST_F(GameE2E, ViewEntersARegisteredScreenWithItsPostAndNamesARefusedOne) {
    auto answer = game->send(R"(view mode_title_message {"from": "e2e"})");
    ASSERT_TRUE(answer);
    ASSERT_TRUE((*answer)["ok"].get<bool>()) << answer->dump();
    EXPECT_EQ(
        state(*game)["asked"],
        (Json{{"view", "mode_title_message"}, {"post", {{"from", "e2e"}}}, {"refused", nullptr}}));
    step(*game, 20);
    EXPECT_EQ(view(*game), "mode_title_message");
    // Asked while the white fade runs, it waits for the fade to end.
    answer = game->send(R"(view mode_logo {"again": true})");
    ASSERT_TRUE(answer);
    ASSERT_TRUE((*answer)["ok"].get<bool>());
    EXPECT_FALSE((*answer)["queued"].get<bool>());
    step(*game, 1);
    answer = game->send("view mode_title_message");
    ASSERT_TRUE((*answer)["ok"].get<bool>());
    EXPECT_TRUE((*answer)["queued"].get<bool>());
    step(*game, 15);
    EXPECT_EQ(view(*game), "mode_logo");
    step(*game, 15);
    EXPECT_EQ(view(*game), "mode_title_message");
    Json s = state(*game);
    EXPECT_EQ(s["asked"]["view"], "mode_title_message");
    EXPECT_TRUE(s["asked"]["refused"].is_null());

    answer = game->send(R"(view mode_nowhere {"stage": 3})");
    ASSERT_TRUE(answer);
    EXPECT_FALSE((*answer)["ok"].get<bool>());
    EXPECT_NE((*answer)["error"].get<std::string>().find("not a registered view"),
              std::string::npos);
    s = state(*game);
    EXPECT_EQ(s["asked"], (Json{{"view", "mode_nowhere"},
                                {"post", {{"stage", 3}}},
                                {"refused", "not a registered view"}}));
    step(*game, 20);
    EXPECT_EQ(view(*game), "mode_title_message");
}

TEST(GameOptions, BadOptionsGiveAMessageAndANonZeroExit) {
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--drive"},
        {"--headless"},
        {"--headless", "--drive", "--platform", "windows"},
        {"--headless", "--drive", "--store", "steam"},
        {"--headless", "--drive", "--seed", "-3"},
        {"--headless", "--drive", "--server-main", "ftp://example"},
        {"--headless", "--drive", "--time-zone", "Mars/Olympus"},
        {"--headless", "--drive", "--resources", "/nonexistent-folder"},
        {"--headless", "--drive", "--story", "no_such_scene"},
        {"--headless", "--drive", "--scene-row", "1", "2", "x"},
        {"--headless", "--drive", "--scene-row", "one"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 2 ? " " + args[2] : ""));
        GameProcess game(args, false);
        game.closeInput();
        const auto status = game.wait(10000);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 2);
        EXPECT_NE(game.log().find("game: "), std::string::npos) << game.log();
    }
    GameProcess help({"--help"}, false);
    EXPECT_EQ(help.wait(10000), 0);
}

TEST(GameOptions, ExportWritesTheLoadableFilesAndEnds) {
    TempDir out;
    GameProcess game({"--export", out.path().string()}, false);
    game.closeInput();
    ASSERT_EQ(game.wait(60000), 0) << game.log();
    auto text = [&](const std::string& key) {
        std::ifstream in(out.path() / key);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_TRUE(text("stagedata").starts_with("INSERT INTO `stageDatas` ")) << game.log();
    EXPECT_TRUE(text("stagemasters").starts_with("INSERT INTO `stageMasters` "));
    // The build's downloadable assets, with the tags of the art manifest.
    EXPECT_NE(text("makeSQL").find("'sound/',"), std::string::npos);
    for (const char* key : {"data_trade", "data_piece", "data_raid", "gacha_normal", "server"}) {
        EXPECT_TRUE(Json::accept(text(key))) << key;
    }
}

}  // namespace
}  // namespace e2e
