#include "core/text_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/text_utils.h"
#include "platform/json.h"

namespace game {
namespace {

TEST(TextData, EveryNumberInUseHasAText) {
    const int numbers[] = {1,  2,  3,  17,  25,  28,  29,  33,  65,  66,  67,
                           68, 69, 70, 71,  72,  82,  83,  84,  85,  86,  87,
                           88, 89, 90, 107, 108, 162, 163, 215, 216, 217, 218};
    for (int n : numbers) EXPECT_FALSE(getTextData(n).empty()) << n;
    EXPECT_EQ(getTextData(4), "");
    EXPECT_EQ(getTextData(0), "");
}

TEST(TextData, NoticeLinesFitTheStage) {
    // The notice page draws them on one line each at size 15 on 320 points.
    for (int n = 82; n <= 90; ++n) {
        EXPECT_LE(utf8len(getTextData(n)), 21u) << n;
        EXPECT_EQ(getTextData(n).find('\n'), std::string::npos) << n;
    }
}

TEST(TextData, PurchaseMessageShowsTheDiamonds) {
    const std::string text = getTextData(163, 100);
    EXPECT_NE(text.find("100"), std::string::npos);
    EXPECT_EQ(text.find("{value}"), std::string::npos);
    EXPECT_EQ(getTextData(162, 100), getTextData(162));  // other texts take no value
}

// The keyed tables: every file a table of texts of a language the game chooses, every text of
// another language one the Japanese table has too.
TEST(TextData, KeyedTablesAreTextsOfTheChosenLanguages) {
    std::map<std::string, std::set<std::string>> keys;  // language -> keys
    for (const EmbeddedText& file : textFiles()) {
        const std::string name(file.name);
        const std::string lang = name.substr(0, name.find('_'));
        EXPECT_TRUE(lang == "ja" || lang == "zHs" || lang == "zHt") << name;
        const platform::Json j = platform::Json::parse(file.text, nullptr, false);
        ASSERT_TRUE(j.is_object()) << name;
        for (auto it = j.begin(); it != j.end(); ++it) {
            EXPECT_TRUE(it.value().is_string()) << name << ": " << it.key();
            EXPECT_TRUE(keys[lang].insert(it.key()).second) << "twice: " << it.key();
        }
    }
    ASSERT_FALSE(keys["ja"].empty());
    for (const char* lang : {"zHs", "zHt"})
        for (const std::string& k : keys[lang]) EXPECT_TRUE(keys["ja"].contains(k)) << lang << k;
}

TEST(TextData, KeyedTextsTakeValuesAndFallBackToJapanese) {
    EXPECT_EQ(getTextData("units.sure", "ja"), "本当によろしいですか？");
    // Chinese tables hold nothing of their own yet: the Japanese text stands.
    EXPECT_EQ(getTextData("units.sure", "zHs"), getTextData("units.sure", "ja"));
    EXPECT_EQ(getTextData("units.sure", "fr"), getTextData("units.sure", "ja"));
    EXPECT_EQ(getTextData("evolutionPlay.done", "ja", {"A", "B"}), "A は\nB に\n進化しました!");
    // A value missing leaves its mark; values beyond the marks are not used.
    EXPECT_EQ(getTextData("evolution.held", "ja"), "{1}体所持");
    EXPECT_EQ(getTextData("evolution.held", "ja", {"3", "x"}), "3体所持");
    EXPECT_EQ(getTextData("no.such.key", "ja"), "");
}

// What the game's code names is in the Japanese table, and the table holds nothing the code
// never names: each key asked for by game.text(...) or getTextData(...), and each literal that
// reads as a key of one of the table's blocks (tables of keys), exists; each key appears in the
// code.
TEST(TextData, TheCodeAndTheJapaneseTableNameTheSameKeys) {
    std::set<std::string> ja, prefixes;
    for (const EmbeddedText& file : textFiles()) {
        if (std::string(file.name).rfind("ja", 0) != 0) continue;
        const platform::Json j = platform::Json::parse(file.text, nullptr, false);
        for (auto it = j.begin(); it != j.end(); ++it) {
            ja.insert(it.key());
            prefixes.insert(it.key().substr(0, it.key().find('.')));
        }
    }
    const std::regex call(R"re((?:(?:\.|->)text|\bgetTextData)\(\s*"([^"]*)")re");
    const std::regex literal(R"re("([a-zA-Z][a-zA-Z0-9]*)\.([a-zA-Z0-9.]+)")re");
    std::set<std::string> named;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TEST_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string code = ss.str();
        const std::string where = entry.path().filename().string();
        for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
            EXPECT_TRUE(ja.contains((*m)[1])) << where << ": " << (*m)[1];
            named.insert((*m)[1]);
        }
        for (std::sregex_iterator m(code.begin(), code.end(), literal), end; m != end; ++m) {
            const std::string key = (*m)[1].str() + "." + (*m)[2].str();
            if (!prefixes.contains((*m)[1])) continue;
            EXPECT_TRUE(ja.contains(key)) << where << ": " << key;
            named.insert(key);
        }
    }
    for (const std::string& k : ja) EXPECT_TRUE(named.contains(k)) << "never used: " << k;
}

TEST(KeyedText, AKeyGivesItsTextAndItsValueAnUnknownKeyNothing) {
    EXPECT_EQ(getText("battle.revive.cost", 300), "蘇生費用300Gold");
    EXPECT_EQ(getText("battle.pause.kills"), "討伐数");
    EXPECT_EQ(getText("battle.pause.kills", 3), "討伐数");  // a text without a mark
    EXPECT_EQ(getText("battle.no.such.key"), "");
    EXPECT_EQ(getText("battle.no.such.key", 3), "");
}

}  // namespace
}  // namespace game
