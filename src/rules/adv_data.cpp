#include "rules/adv_data.h"

namespace game {

namespace {

using platform::Json;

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

}  // namespace

const std::vector<std::string>& advDataKeys() {
    static const std::vector<std::string> keys = {"story_1",       "story_2",     "battle_area",
                                                  "battle_area_2", "piece_trade", "piece_trade_1"};
    return keys;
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

}  // namespace game
