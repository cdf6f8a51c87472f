#include "rules/adv_data.h"

#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../core/game_fixture.h"
#include "../core/kit_test_support.h"
#include "core/story_player.h"
#include "core/text_utils.h"

namespace game {
namespace {

using platform::Json;

PlayState named(const std::string& name) {
    PlayState s;
    s.MASTERS = MasterRecord{};
    s.MASTERS->name = name;
    return s;
}

std::set<std::string> filesOf(const Json& scene) {
    std::set<std::string> out;
    for (const auto& step : scene)
        for (const auto& img : step["newimg"]) out.insert(img["file"].get<std::string>());
    return out;
}

std::vector<int> autoSteps(const Json& scene) {
    std::vector<int> out;
    for (std::size_t i = 0; i < scene.size(); ++i)
        if (scene[i].contains("auto")) out.push_back(static_cast<int>(i) + 1);
    return out;
}

// The scenes as the client built them in code before they became data files.
namespace legacy {



// Figures stand at y 280 and scale 0.75; a negative xScale faces left.
constexpr double kFigureY = 280;
constexpr double kFigureScale = 0.75;

Json list() {
    return Json::array();
}

struct Step {
    Json del = list();
    Json newimg = list();
    Json pos = list();
    Json transition = list();
    std::string text;
    bool autoStep = false;

    Json json() const {
        Json j = {{"del", del},
                  {"newimg", newimg},
                  {"pos", pos},
                  {"transition", transition},
                  {"text", text}};
        if (autoStep) j["auto"] = true;
        return j;
    }
};

Json image(const std::string& name, const std::string& file, Json params = nullptr) {
    Json j = {{"name", name}, {"file", file}};
    if (!params.is_null()) j["params"] = std::move(params);
    return j;
}

// A background at x 160 and scale 0.5.
Json background(const std::string& file, double y) {
    return image("back", file, {{"x", 160}, {"y", y}, {"xScale", 0.5}, {"yScale", 0.5}});
}

// A figure waiting outside the stage, transparent, to be moved in.
Json figure(const std::string& name, const std::string& file, double x, bool facesLeft = false) {
    return image(name, file,
                 {{"x", x},
                  {"y", kFigureY},
                  {"xScale", facesLeft ? -kFigureScale : kFigureScale},
                  {"yScale", kFigureScale},
                  {"alpha", 0}});
}

Json move(const std::string& name, Json params) {
    return {{"name", name}, {"params", std::move(params)}};
}
Json macro(const std::string& name, const std::string& m) {
    return {{"name", name}, {"macro", m}};
}
Json tail(const std::string& name) {
    return {{"name", name}};
}

Json scene(const std::vector<Step>& steps) {
    Json j = list();
    for (const auto& s : steps) j.push_back(s.json());
    return j;
}

Json story1(const std::string& mastersName) {
    Step s1;
    s1.text = "［？？？］\n……聞こえますか？\nようこそ、" + mastersName +
              "さん。\nずっとあなたを待っていました。";
    Step s2;
    s2.newimg = {image("back", "quest/back_quest",
                       {{"x", 160}, {"y", 240}, {"xScale", 1}, {"yScale", 1}, {"alpha", 0}})};
    s2.transition = {
        move("back", {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 1}, {"time", 1000}})};
    s2.text =
        "［？？？］\nここは剣と魔法の国。\n魔物があふれ、人々は\n勇気ある冒険者を待っています。";
    Step s3;
    s3.text = "［？？？］\nあなたには、魔物と戦う\n仲間を率いる力があります。";
    Step s4;
    s4.text = "［？？？］\nまずはあなたと共に戦う仲間を\nひとり選んでください。";
    return scene({s1, s2, s3, s4});
}

Json story2() {
    Step s1;
    s1.newimg = {background("quest/back_quest", 240)};
    s1.text = "仲間を迎えたあなたの前に、\nあの声の主が姿を現した。";
    Step s2;
    s2.newimg = {figure("navi", "navi/1", -100)};
    s2.transition = {move("navi", {{"x", 160}, {"alpha", 1}, {"time", 600}})};
    s2.pos = {tail("navi")};
    s2.text = "［？？？］\nはじめまして！\nやっと会えましたね。";
    Step s3;
    s3.newimg = {image("navi", "navi/2")};
    s3.transition = {macro("navi", "jump")};
    s3.pos = {tail("navi")};
    s3.text = "［ルル］\nわたしはルル。\nこの国の案内役の妖精です。";
    Step s4;
    s4.newimg = {image("navi", "navi/3")};
    s4.transition = {macro("navi", "jump")};
    s4.pos = {tail("navi")};
    s4.text = "［ルル］\n仲間になってくれた子と一緒に\nさっそく冒険に出かけましょう！";
    Step s5;
    s5.newimg = {image("navi", "navi/4")};
    s5.transition = {macro("navi", "shake")};
    s5.pos = {tail("navi")};
    s5.text = "［ルル］\nあっ……！\n何か来ます！";
    Step s6;
    s6.newimg = {figure("rogue", "document/chara_b/15", 420, true)};
    s6.transition = {move("navi", {{"x", 80}, {"time", 300}}),
                     move("rogue", {{"x", 240}, {"alpha", 1}, {"time", 800}})};
    s6.pos = {tail("rogue")};
    s6.text = "［？？？］\nおっと、ここから先へは\n通さないぜ！";
    Step s7;
    s7.transition = {macro("rogue", "jump")};
    s7.pos = {tail("rogue")};
    s7.text = "［ならず者］\nへっへっへ、妖精と\n駆け出しの冒険者か。\n身ぐるみ置いていきな！";
    Step s8;
    s8.newimg = {image("navi", "navi/6")};
    s8.transition = {macro("navi", "jump")};
    s8.pos = {tail("navi")};
    s8.text = "［ルル］\nむむむ……！\nこうなったら戦うしかありません！";
    Step s9;
    s9.newimg = {image("navi", "navi/1")};
    s9.pos = {tail("navi")};
    s9.text =
        "［ルル］\nバトルでは仲間を動かして\n敵に近づき、攻撃します。\nまずはやってみましょう！";
    Step s10;
    s10.transition = {macro("navi", "jump")};
    s10.pos = {tail("navi")};
    s10.text = "［ルル］\nいきますよ、mastersnameさん！";
    return scene({s1, s2, s3, s4, s5, s6, s7, s8, s9, s10});
}

// The two gatekeepers at the arena gate, one facing the other way.
Step gateOpening() {
    Step s;
    s.newimg = {background("battle_area/back", 180), figure("keeperA", "document/chara_b/15", -60),
                figure("keeperB", "document/chara_b/15", 380, true)};
    s.transition = {move("keeperA", {{"x", 80}, {"alpha", 1}, {"time", 500}}),
                    move("keeperB", {{"x", 240}, {"alpha", 1}, {"time", 500}})};
    s.text = "闘技場の門には、\nふたりの門番が立っている。";
    return s;
}

Step speak(const std::string& who, const std::string& text) {
    Step s;
    s.transition = {macro(who, "jump")};
    s.pos = {tail(who)};
    s.text = text;
    return s;
}

Json battleArea() {
    return scene(
        {gateOpening(), speak("keeperA", "［門番］\n止まれ！\nここから先は闘技場だ。"),
         speak("keeperB", "［門番］\n闘技場に入れるのは\nレベル5以上の冒険者だけだ。"),
         speak("keeperA",
               "［門番］\nお前はまだ腕が足りんようだな。\nクエストで鍛えてから\n出直してこい！"),
         speak("keeperB", "［門番］\nレベル5になったら\nまた来るといい。待っているぞ。")});
}

Json battleArea2() {
    Step aside;
    aside.transition = {move("keeperA", {{"x", -80}, {"time", 300}}),
                        move("keeperB", {{"x", 400}, {"time", 300}})};
    aside.text = " ";
    aside.autoStep = true;
    return scene(
        {gateOpening(), speak("keeperA", "［門番］\nむっ、お前は……\nどうやら腕を上げたようだな。"),
         speak("keeperB", "［門番］\nよかろう、闘技場への\n立ち入りを許可する！"),
         speak("keeperA",
               "［門番］\n闘技場では、ほかの冒険者の\nパーティと腕を競うのだ。\n健闘を祈るぞ！"),
         aside});
}

// The guide turns about and steps aside in 200 ms, by itself.
Step lookAbout(double x) {
    Step s;
    s.transition = {macro("navi", "rev"), move("navi", {{"x", x}, {"time", 200}})};
    s.text = " ";
    s.autoStep = true;
    return s;
}

Json pieceTrade() {
    Step s1;
    s1.newimg = {background("home/trade_back", 180)};
    s1.text = "ここは欠片交換所。\n……しかし、店には誰もいないようだ。";
    Step s2;
    s2.newimg = {figure("navi", "navi/3", -100)};
    s2.transition = {move("navi", {{"x", 160}, {"alpha", 1}, {"time", 600}})};
    s2.pos = {tail("navi")};
    s2.text = "［ルル］\nここは欠片交換所です！\n集めた欠片を、仲間と\n交換してもらえるんですよ。";
    Step s3 = speak("navi", "［ルル］\nあれ？　店主さんが\nいませんね……。");
    Step s4;
    s4.newimg = {image("navi", "navi/4")};
    s4.pos = {tail("navi")};
    s4.text = "［ルル］\nおかしいなあ。\nちょっと探してみますね。";
    Step s9;
    s9.newimg = {image("navi", "navi/3")};
    s9.transition = {macro("navi", "jump")};
    s9.pos = {tail("navi")};
    s9.text = "［ルル］\nやっぱりお留守みたいです。\n交換は棚の品から選べば\nできますよ！";
    return scene(
        {s1, s2, s3, s4, lookAbout(130), lookAbout(190), lookAbout(130), lookAbout(160), s9});
}

Json pieceTrade1() {
    Step s1;
    s1.newimg = {background("home/trade_back", 180), figure("navi", "navi/1", -100)};
    s1.transition = {move("navi", {{"x", 90}, {"alpha", 1}, {"time", 500}})};
    s1.text = "交換を終えると、\nどこからか足音が聞こえてきた。";
    Step s2;
    s2.newimg = {image("navi", "navi/4")};
    s2.transition = {macro("navi", "jump")};
    s2.pos = {tail("navi")};
    s2.text = "［ルル］\nあれ？　誰か来ます！";
    Step s3;
    s3.newimg = {figure("keeper", "document/chara_b/251", 420, true)};
    s3.transition = {move("keeper", {{"x", 230}, {"alpha", 1}, {"time", 800}})};
    s3.pos = {tail("keeper")};
    s3.text = "［？？？］\nいらっしゃい！\nおや、もう交換を済ませたのかい？";
    Step s4 =
        speak("keeper",
              "［交換屋ポッコ］\nあたしはこの交換所の主、ポッコさ。\n留守にしていて悪かったねえ。");
    Step s5;
    s5.newimg = {image("navi", "navi/5")};
    s5.transition = {macro("navi", "jump")};
    s5.pos = {tail("navi")};
    s5.text = "［ルル］\nポッコさん！\nどこに行ってたんですか？";
    Step s6 = speak("keeper",
                    "［交換屋ポッコ］\n珍しい仲間の噂を聞いてね、\n欠片を仕入れに行ってたのさ。");
    Step s7;
    s7.newimg = {image("navi", "navi/6")};
    s7.transition = {macro("navi", "jump")};
    s7.pos = {tail("navi")};
    s7.text = "［ルル］\nわあ、すごい！\n欠片が集まったら\nまた交換しに来ますね！";
    Step s8 =
        speak("keeper",
              "［交換屋ポッコ］\n欠片はクエストや闘技場で\n手に入るよ。\nたくさん集めておいで！");
    Step s9;
    s9.newimg = {image("navi", "navi/3")};
    s9.transition = {macro("navi", "jump")};
    s9.pos = {tail("navi")};
    s9.text = "［ルル］\nはーい！\nmastersnameさん、\nまた来ましょうね！";
    return scene({s1, s2, s3, s4, s5, s6, s7, s8, s9});
}


Json getAdvData(std::string_view key, const PlayState& state) {
    if (key == "story_1") return story1(state.MASTERS ? state.MASTERS->name : std::string());
    if (key == "story_2") return story2();
    if (key == "battle_area") return battleArea();
    if (key == "battle_area_2") return battleArea2();
    if (key == "piece_trade") return pieceTrade();
    if (key == "piece_trade_1") return pieceTrade1();
    return Json::array();
}

}  // namespace legacy

TEST(AdvData, TheDataFilesGiveEveryStepTheBuilderGave) {
    for (const char* name : {"ゆうしゃ", "", "mastersname", "a%b&c"}) {
        const PlayState state = named(name);
        for (const auto& key : advDataKeys()) {
            SCOPED_TRACE(key + " for " + name);
            const Json before = legacy::getAdvData(key, state);
            const Json now = getAdvData(key, state);
            ASSERT_EQ(now.size(), before.size());
            for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], before[i]) << i + 1;
        }
    }
}

TEST(AdvData, BuiltInScenesHaveTheirStepsPicturesAndAutoSteps) {
    const struct {
        const char* key;
        std::size_t steps;
        std::set<std::string> files;
        std::vector<int> autos;
    } cases[] = {
        {"story_1", 4, {"quest/back_quest"}, {}},
        {"story_2",
         10,
         {"quest/back_quest", "navi/1", "navi/2", "navi/3", "navi/4", "navi/6",
          "document/chara_b/15"},
         {}},
        {"battle_area", 5, {"battle_area/back", "document/chara_b/15"}, {}},
        {"battle_area_2", 5, {"battle_area/back", "document/chara_b/15"}, {5}},
        {"piece_trade", 9, {"home/trade_back", "navi/3", "navi/4"}, {5, 6, 7, 8}},
        {"piece_trade_1",
         9,
         {"home/trade_back", "navi/1", "navi/3", "navi/4", "navi/5", "navi/6",
          "document/chara_b/251"},
         {}},
    };
    const PlayState state = named("ゆうしゃ");
    ASSERT_EQ(advDataKeys().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(advDataKeys()[i], c.key);  // the export's order
        const Json scene = getAdvData(c.key, state);
        ASSERT_TRUE(scene.is_array());
        EXPECT_EQ(scene.size(), c.steps);
        EXPECT_EQ(filesOf(scene), c.files);
        EXPECT_EQ(autoSteps(scene), c.autos);
    }
}

TEST(AdvData, StepsKeepTheBuiltInForm) {
    const PlayState state = named("ゆうしゃ");
    for (const auto& key : advDataKeys()) {
        SCOPED_TRACE(key);
        const Json scene = getAdvData(key, state);
        std::set<std::string> shown;
        for (std::size_t i = 0; i < scene.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Json& step = scene[i];
            for (const char* field : {"del", "newimg", "pos", "transition"})
                EXPECT_TRUE(step[field].is_array()) << field;
            EXPECT_FALSE(step.contains("color"));
            if (step.contains("auto")) {
                EXPECT_EQ(step["auto"], true);
            }
            const std::string text = step["text"].get<std::string>();
            EXPECT_EQ(text.find("￥ｎ"), std::string::npos);
            const std::size_t lines = stringCount(text, "\n") + 1;
            EXPECT_LE(lines, 4u);
            if (step.contains("auto")) {
                EXPECT_EQ(text, " ");
            } else if (i > 0) {
                EXPECT_EQ(text.rfind("［", 0), 0u) << text;  // a speaker line first
            }
            for (const auto& d : step["del"]) shown.erase(d["name"].get<std::string>());
            for (const auto& img : step["newimg"]) {
                EXPECT_FALSE(img.contains("p"));
                const std::string name = img["name"];
                if (!shown.count(name)) {
                    // A new picture: backgrounds at x 160 and scale 0.5,
                    // figures at y 280 and scale 0.75.
                    const Json& p = img["params"];
                    const std::string file = img["file"];
                    const bool figure =
                        file.rfind("navi/", 0) == 0 || file.rfind("document/", 0) == 0;
                    if (figure) {
                        EXPECT_EQ(p["y"], 280) << file;
                        EXPECT_DOUBLE_EQ(std::abs(p["xScale"].get<double>()), 0.75) << file;
                        EXPECT_EQ(p["yScale"], 0.75) << file;
                    } else if (key != "story_1") {
                        EXPECT_EQ(p["x"], 160) << file;
                        EXPECT_EQ(p["xScale"], 0.5) << file;
                        EXPECT_EQ(p["y"], key == "story_2" ? 240 : 180) << file;
                    }
                }
                shown.insert(name);
            }
            // Motions and tails name pictures that are shown.
            for (const auto& t : step["transition"]) {
                EXPECT_TRUE(shown.count(t["name"].get<std::string>())) << t.dump();
                EXPECT_FALSE(t.contains("p"));
                EXPECT_FALSE(t.contains("m"));
                if (t.contains("params")) {
                    const double ms = t["params"]["time"];
                    EXPECT_GE(ms, 200);
                    EXPECT_LE(ms, 1000);
                }
            }
            for (const auto& p : step["pos"])
                EXPECT_TRUE(shown.count(p["name"].get<std::string>()));
        }
    }
}

TEST(AdvData, TheOpeningGreetsThePlayerByTheNameAtTheCall) {
    PlayState state = named("アリス");
    Json first = getAdvData("story_1", state);
    EXPECT_NE(first[0]["text"].get<std::string>().find("アリス"), std::string::npos);
    EXPECT_EQ(first[0]["text"].get<std::string>().rfind("［？？？］\n", 0), 0u);
    state.MASTERS->name = "ボブ";
    Json again = getAdvData("story_1", state);
    EXPECT_NE(again[0]["text"].get<std::string>().find("ボブ"), std::string::npos);
    // Step 2 brings the background from scale 1, transparent, to 0.5, opaque, in 1000 ms.
    const Json& bg = again[1]["newimg"][0];
    EXPECT_EQ(bg["file"], "quest/back_quest");
    EXPECT_EQ(bg["params"]["xScale"], 1);
    EXPECT_EQ(bg["params"]["alpha"], 0);
    EXPECT_EQ(bg["params"]["y"], 240);
    const Json& t = again[1]["transition"][0]["params"];
    EXPECT_EQ(t["xScale"], 0.5);
    EXPECT_EQ(t["alpha"], 1);
    EXPECT_EQ(t["time"], 1000);
}

TEST(AdvData, SpecialSteps) {
    const PlayState state = named("a");
    // The gatekeepers step aside in 300 ms, one of them mirrored.
    const Json gate = getAdvData("battle_area_2", state);
    const Json& aside = gate[4]["transition"];
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& t : aside) EXPECT_EQ(t["params"]["time"], 300);
    const Json& keepers = gate[0]["newimg"];
    EXPECT_GT(keepers[1]["params"]["xScale"].get<double>(), 0);
    EXPECT_LT(keepers[2]["params"]["xScale"].get<double>(), 0);
    // The guide looks about: mirrored and not, with 200 ms waits.
    const Json trade = getAdvData("piece_trade", state);
    for (int i = 4; i < 8; ++i) {
        const Json& t = trade[static_cast<std::size_t>(i)]["transition"];
        EXPECT_EQ(t[0]["macro"], "rev");
        EXPECT_EQ(t[1]["params"]["time"], 200);
    }
}

TEST(AdvData, EveryCallGivesAFreshListAndOtherKeysNone) {
    const PlayState state = named("a");
    Json one = getAdvData("battle_area", state);
    Json two = getAdvData("battle_area", state);
    one[0]["text"] = "changed";
    one.erase(1);
    EXPECT_EQ(two.size(), 5u);
    EXPECT_NE(two[0]["text"], "changed");
    EXPECT_EQ(getAdvData("story_3", state), Json::array());
    EXPECT_EQ(getAdvData("", state), Json::array());
}

// A built-in scene played to its end by touches, headless, with a picture
// of one of its frames.
class AdvPlayTest : public ::testing::Test {
  protected:
    AdvPlayTest() : view(f.addView("mode_test")) {
        testing::installSounds(f.p());
        f.attach();
        f.switchTo("mode_test");
        f.game().state.MASTERS = MasterRecord{};
        f.game().state.MASTERS->name = "テスト";
    }
    std::shared_ptr<AdvScene> scene() {
        auto g = testing::findNamed(f.gm().front_adv(), "advScene");
        auto* w = g ? g->attachedAs<std::weak_ptr<AdvScene>>("scene") : nullptr;
        return w ? w->lock() : nullptr;
    }
    testing::GameFixture f;
    testing::RecordingView& view;
};

TEST_F(AdvPlayTest, EachScenePlaysToItsEndByTouches) {
    for (const auto& key : advDataKeys()) {
        SCOPED_TRACE(key);
        const Json steps = getAdvData(key, f.game().state);
        int ended = 0;
        makeADV(view, steps, nullptr, [&ended] { ++ended; });
        int touches = 0;
        std::set<int> seen;
        for (int frame = 0; frame < 6000 && !ended; ++frame) {
            if (auto s = scene(); s && s->mode == 2) seen.insert(s->index);
            if (frame % 20 == 19) {
                f.p().injectTap(160, 300);
                ++touches;
            }
            f.frames(1);
        }
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(seen.size(), steps.size());  // every step was shown
        EXPECT_EQ(f.gm().front_adv()->numChildren(), 0);
    }
}

TEST_F(AdvPlayTest, AFrameShowsTheSpeechWindowAndItsText) {
    // The downloaded figures, as the asset download would have left them.
    std::error_code copied;
    std::filesystem::copy(std::string(TEST_BINARY_DIR) + "/assets/image",
                          f.p().files().root(platform::BaseDir::Documents) / "image",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          copied);
    makeADV(view, getAdvData("battle_area", f.game().state));
    // Through the fade-in, step 1 and into step 2, fully typed.
    f.frames(31 + 40);
    f.p().injectTap(160, 300);
    f.frames(60);
    auto s = scene();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->index, 2);
    ASSERT_TRUE(s->textFlag);
    EXPECT_EQ(testing::textsIn(*testing::findNamed(f.gm().front_adv(), "advText")), s->line());

    const auto png = f.p().files().root(platform::BaseDir::Temporary) / "story_frame.png";
    ASSERT_TRUE(f.p().renderToPng(png));
    std::error_code ec;
    std::filesystem::copy_file(png, std::string(TEST_BINARY_DIR) + "/story_frame.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    auto image = f.p().images().load("story_frame.png", platform::BaseDir::Temporary);
    ASSERT_TRUE(image);
    SDL_Surface* surface = image->surface();
    ASSERT_EQ(surface->w, 320);
    ASSERT_EQ(surface->h, 480);
    auto pixel = [surface](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto differs = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    };
    // Inside the window box (away from the text) against the dimmed scene above it.
    const auto window = pixel(12, 470);
    const auto above = pixel(12, 340);
    EXPECT_TRUE(differs(window, above)) << window[0] << "," << window[1] << "," << window[2];
    EXPECT_GT(window[0], 200);
    EXPECT_GT(window[1], 200);
    // Text: dark pixels inside the text box, on the light window.
    int textPixels = 0;
    for (int y = 385; y < 475; ++y)
        for (int x = 15; x < 305; ++x)
            if (differs(pixel(x, y), window)) ++textPixels;
    EXPECT_GT(textPixels, 100);
}

}  // namespace
}  // namespace game
