#include "screens/services/mode_gacha_front.h"
#include "screens/services/mode_gacha_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../rules/rules_world.h"
#include "core/view_names.h"

namespace game {
namespace {

using testing::RulesWorld;

// A diamond summon of one character, entered with the guide already seen.
class GachaFront : public ::testing::Test {
  protected:
    GachaFront() {
        w.f.game().registerView<ModeGachaFront>(views::mode_gacha_front);
        w.f.game().files.dataSaveSys("msg_gacha_front_1", "true");
        w.player().diamond = 300;
        w.reply(std::to_string(testing::kNow));  // the HUD's clock
        w.reply(R"([{"id":"2","flag":"1","name":"ダイヤ","open":"1","ver":"1.04",
                     "data":"[{\"no\":47,\"par\":1,\"ev\":0},{\"no\":53,\"par\":0,\"ev\":0}]"}])");
        w.f.switchTo(views::mode_gacha_front);
        w.settle(4);
        // The HUD's stamina check, answered with the stamina it holds.
        for (int i = 0; i < 5 && w.f.http().pending() > 0; ++i) {
            w.reply(R"([{"id":"5","power":"10","timebase":"0"}])");
            w.settle(4);
        }
        w.sent();
        front = static_cast<ModeGachaFront*>(w.f.game().view(views::mode_gacha_front));
    }
    int count(const std::vector<std::string>& sent, const std::string& part) {
        int n = 0;
        for (const auto& s : sent) n += s.find(part) != std::string::npos;
        return n;
    }

    RulesWorld w;
    ModeGachaFront* front = nullptr;
};

TEST_F(GachaFront, ADiamondPullPaysDrawsAndPlaysTheCutScene) {
    ASSERT_TRUE(front);
    EXPECT_EQ(front->gachaCase, 1);
    front->pull(1);
    EXPECT_NE(w.message().find("ダイヤを300消費して"), std::string::npos);
    w.tap(220, 320);
    // Each request answered once it is sent.
    for (const char* r : {"UPDATE", "null", "UPDATE", "INSERT", "null", "INSERT"}) {
        for (int i = 0; i < 10 && w.f.http().pending() == 0; ++i) w.settle(1);
        w.reply(r);
        w.settle(3);
    }
    EXPECT_EQ(w.player().diamond, 0);
    const auto sent = w.sent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_NE(sent[0].find("diamond"), std::string::npos);
    EXPECT_NE(sent[1].find("INSERT INTO `units`"), std::string::npos);
    EXPECT_NE(sent[2].find("unitindex"), std::string::npos);
    EXPECT_EQ(count(sent, "gachaLogs"), 1);
    EXPECT_EQ(count(sent, "table@logs&"), 1);
    EXPECT_EQ(count(sent, "case=9"), 1);
    ASSERT_TRUE(w.f.gm().lastAsked());
    const auto& asked = *w.f.gm().lastAsked();
    EXPECT_EQ(asked.view, views::mode_gacha_play);
    ASSERT_EQ(asked.post["getData"].size(), 1u);
    EXPECT_EQ(asked.post["getData"][0]["no"], 47);
    EXPECT_EQ(asked.post["getData"][0]["lv"], 10);
}

TEST_F(GachaFront, SlotsStopAtThreeHundredAndNeedFiftyDiamonds) {
    const struct {
        std::int64_t unit, diamond;
        const char* says;
    } cases[] = {
        {295, 50, "ユニット枠 295 → 300"},
        {300, 5000, "これ以上"},
        {50, 49, "ダイヤが足りません"},
        {50, 50, "ユニット枠 50 → 55"},
    };
    for (const auto& c : cases) {
        w.player().unit = c.unit;
        w.player().diamond = c.diamond;
        front->addUnitMaxFunc();
        EXPECT_NE(w.message().find(c.says), std::string::npos) << c.unit << " " << c.diamond;
        w.tap(100, 320);
        w.settle(30);
    }
    EXPECT_TRUE(w.sent().empty());
}

TEST_F(GachaFront, ASlotPurchaseIsOneSaveOfPriceAndGoods) {
    w.player().unit = 295;
    w.player().diamond = 50;
    front->addUnitMaxFunc();
    w.message();
    w.reply("UPDATE");
    w.reply("INSERT");
    w.tap(220, 320);
    w.settle(20);
    const auto sent = w.sent();
    ASSERT_GE(sent.size(), 1u);
    EXPECT_NE(sent[0].find("unit=300"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("diamond=0"), std::string::npos) << sent[0];
    EXPECT_EQ(w.player().unit, 300);
    // The header shows the new capacity at once, not after the screen is left.
    EXPECT_NE(testing::textsIn(*w.f.gm().front_ui()).find("/300"), std::string::npos)
        << testing::textsIn(*w.f.gm().front_ui());
}

TEST_F(GachaFront, GoldIsOneSaveOfPriceAndGoods) {
    w.player().diamond = 49;
    front->buyGold();
    EXPECT_NE(w.message().find("ダイヤが足りません"), std::string::npos);
    w.tap(100, 320);
    w.settle(30);
    w.player().diamond = 50;
    front->buyGold();
    EXPECT_NE(w.message().find("所持Gold 100 → 10100"), std::string::npos);
    w.reply("UPDATE");
    w.reply("INSERT");
    w.tap(220, 320);
    w.settle(20);
    const auto sent = w.sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_NE(sent[0].find("gold=10100"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("diamond=0"), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find("case=4"), std::string::npos) << sent[1];
    EXPECT_NE(testing::textsIn(*w.f.gm().front_ui()).find("10100"), std::string::npos)
        << testing::textsIn(*w.f.gm().front_ui());
}

TEST_F(GachaFront, TheResultsReturnToTheSameSummon) {
    w.f.game().registerView<ModeGachaPlay>(views::mode_gacha_play);
    const platform::Json post = {
        {"case", 2},
        {"qty", 2},
        {"getData",
         {{{"no", 47}, {"lv", 10}, {"index", 41}}, {{"no", 53}, {"lv", 10}, {"index", 42}}}}};
    w.f.gm().setView(views::mode_gacha_play, post);
    w.settle(60);
    auto* play = static_cast<ModeGachaPlay*>(w.f.game().view(views::mode_gacha_play));
    ASSERT_EQ(w.f.gm().nowView(), play);
    EXPECT_EQ(play->getData.size(), 2u);
    EXPECT_FALSE(w.overlayShown());
    // Through the cut-scene to the first card, then its close button.
    w.settle(400);
    w.tap(295, 25);
    ASSERT_TRUE(w.f.gm().lastAsked());
    EXPECT_EQ(w.f.gm().lastAsked()->view, views::mode_gacha_front);
    EXPECT_EQ(w.f.gm().lastAsked()->post["case"], 2);
}

}  // namespace
}  // namespace game
