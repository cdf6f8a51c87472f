/*
 * Drives the summon shop against scripted replies and stepped time, from a pull and the purchases
 * to the return from the results. The fixture queues the first replies before it switches to the
 * screen, then drops the requests made on entry, so a test reads only its own traffic. Tests call
 * the screen's methods or tap fixed places, answer what is sent, and compare the statements, the
 * player's balances and the objects found by name. Replies are used up in order, so they have to
 * be queued in the order the screen asks.
 */
#include "screens/services/mode_gacha_front.h"
#include "screens/services/mode_gacha_play.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../rules/rules_world.h"
#include "core/view_names.h"
#include "rules/chara_data.h"
#include "rules/summon_rules.h"
#include "screens/services/gacha_showcase.h"

namespace game {
namespace {

using testing::RulesWorld;

// A diamond summon of one character, entered with the guide already seen.
class GachaFront : public ::testing::Test {
  protected:
    // With guideSeen false the mark stays unsaved and the guide opens on entry. The mark has to be
    // written before the switch to keep the guide away.
    explicit GachaFront(bool guideSeen = true) {
        w.f.game().registerView<ModeGachaFront>(views::mode_gacha_front);
        if (guideSeen) w.f.game().files.dataSaveSys("msg_gacha_front_1", "true");
        w.player().diamond = 300;
        w.reply(std::to_string(testing::kNow));  // the HUD's clock
        // The data field is JSON text inside the row. 47 has par 1 and 53 has par 0, which is why
        // the pull test can count on 47.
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
    // Every object of that name on the stage.
    std::vector<platform::ObjectPtr> all(const std::string& name) {
        // The walk is depth first, a group before its children and siblings in order. An object
        // that no longer exists is skipped with everything below it.
        std::vector<platform::ObjectPtr> out;
        std::function<void(const platform::ObjectPtr&)> walk = [&](const platform::ObjectPtr& o) {
            if (!o || !o->exists()) return;
            if (o->name == name) out.push_back(o);
            if (o->kind() == platform::DisplayKind::Group)
                for (const auto& c : static_cast<const platform::Group&>(*o).children()) walk(c);
        };
        walk(w.f.p().stage().root());
        return out;
    }
    platform::ObjectPtr named(const std::string& name) {
        auto found = all(name);
        return found.empty() ? nullptr : found.front();
    }
    int count(const std::vector<std::string>& sent, const std::string& part) {
        int n = 0;
        // A statement counts once, however often it contains the text.
        for (const auto& s : sent) n += s.find(part) != std::string::npos;
        return n;
    }

    RulesWorld w;
    ModeGachaFront* front = nullptr;
};

// 300 diamonds are exactly the price of one pull, so the balance ends at 0. The payment goes out
// first, then the unit's row, then the serial. The log requests are only counted, so their place
// in the order is left open.
TEST_F(GachaFront, ADiamondPullPaysDrawsAndPlaysTheCutScene) {
    ASSERT_TRUE(front);
    EXPECT_EQ(front->now->gachaCase, 1);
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

// Both entries take turns: each flies in over 2000 ms, shows its details for 3000 ms, then the
// next one comes.
TEST_F(GachaFront, TheShowcasePresentsTheLineupOneAfterAnother) {
    // A name is added only when it differs from the last one, so an entry that stands for many
    // steps counts once. The limit of 1200 steps ends the loop if the showcase stalls, and the
    // size check then fails.
    std::vector<std::string> shown;
    for (int i = 0; i < 4 * 300 && shown.size() < 4; ++i) {
        w.settle(1);
        const auto details = named("lineupName");
        if (!details) continue;
        const std::string name = testing::textsIn(static_cast<platform::Group&>(*details));
        if (shown.empty() || shown.back() != name) shown.push_back(name);
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_TRUE(named("magic_square")->isVisible);
    const auto pictures = all("lineup");
    ASSERT_FALSE(pictures.empty());
    EXPECT_DOUBLE_EQ(pictures.back()->x, kShowcaseX);
    EXPECT_NEAR(pictures.back()->contentHeight(), kShowcaseHeight, 2);
    // A tab's tap redraws the panel and the showcase starts again, without its details.
    w.tap(160, 102);
    w.settle(2);
    EXPECT_FALSE(named("lineupName"));
    // The redraw has to remove the earlier showcase's picture, or the old and the new one would
    // stand together.
    EXPECT_EQ(all("lineup").size(), 1u);
}

TEST_F(GachaFront, TheLineupListShowsEveryEntryByRarityAndItsSixNotes) {
    const auto button = named("lineupButton");
    ASSERT_TRUE(button);
    w.tap(button->x, button->y);
    const auto list = named("lineupList");
    ASSERT_TRUE(list);
    const std::string text = testing::textsIn(static_cast<platform::Group&>(*list));
    EXPECT_NE(text.find("ダイヤ出現ユニット一覧"), std::string::npos);
    EXPECT_NE(text.find("[!]注意事項"), std::string::npos);
    for (const auto& note : lineupNotes("ダイヤ")) EXPECT_NE(text.find(note), std::string::npos);
    // 47 of rarity 3 first, then 53 of rarity 2: a heading for each.
    const auto headings = all("lineupHeading");
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(testing::textsIn(*headings[0]), rarityHeading(3));
    EXPECT_EQ(testing::textsIn(*headings[1]), rarityHeading(2));
    EXPECT_LT(text.find(lookupCharaData(47).name), text.find(lookupCharaData(53).name));
    // The comparison above does not prove that 53 is listed: a missing name gives npos, the
    // largest value, and would still come out greater. Presence is therefore checked for both.
    for (int no : {47, 53}) EXPECT_NE(text.find(lookupCharaData(no).name), std::string::npos) << no;
    const auto back = named("lineupBack");
    ASSERT_TRUE(back);
    w.tap(back->x, back->y);
    EXPECT_FALSE(named("lineupList"));
    EXPECT_TRUE(named("lineup")) << "the showcase runs on under the list";
}

// The diamond shop lies in the screen's own group: leaving by the HUD takes it away.
TEST_F(GachaFront, TheDiamondShopLeavesWithTheScreen) {
    w.f.game().files.dataSaveSys("paymentCheck1", "OK");
    w.reply(R"([{"id":"1","pid":"com.example.tactics.diamond01","event":"1","addQty":"60"}])");
    const auto shop = named("iapMenuButton");
    ASSERT_TRUE(shop);
    w.tap(shop->x, shop->y);
    w.settle(10);
    const auto panel = named("inappMenu");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(named("gacha_front")) << "the shop is in the summon shop's group";
    bool inScreen = false;
    // Being on the stage is not enough: the panel goes away with the screen because the screen's
    // group is among its ancestors, so the whole chain of parents is searched.
    for (auto* p = panel->parent(); p; p = p->parent()) inScreen |= p->name == "gacha_front";
    EXPECT_TRUE(inScreen);
    w.f.addView("mode_next");
    w.f.switchTo("mode_next");
    w.settle(60);
    EXPECT_FALSE(named("inappMenu"));
}

class GachaFrontFirstVisit : public GachaFront {
  protected:
    GachaFrontFirstVisit() : GachaFront(false) {}
};

// The guide's third page points down at the three service buttons, each arrow bobbing.
TEST_F(GachaFrontFirstVisit, TheGuidesThirdPagePointsAtTheServices) {
    // Two touches turn pages 1 and 2 and leave the third one open.
    for (int page = 1; page < 3; ++page) {
        w.message();
        w.f.p().injectFingerDown(1, 20, 20);
        w.f.p().injectFingerUp(1, 20, 20);
        w.settle(10);
    }
    w.message();
    std::vector<double> xs;
    // The arrows are told by their image path, not by a name, and only the message layer is
    // searched.
    std::function<void(const platform::ObjectPtr&)> walk = [&](const platform::ObjectPtr& o) {
        if (!o || !o->exists()) return;
        if (o->kind() == platform::DisplayKind::Image &&
            static_cast<const platform::Image&>(*o).path() == "image/effect/arrow.png") {
            xs.push_back(o->x);
            EXPECT_DOUBLE_EQ(o->rotation, 180);
        }
        if (o->kind() == platform::DisplayKind::Group)
            for (const auto& c : static_cast<const platform::Group&>(*o).children()) walk(c);
    };
    walk(w.f.gm().front_message());
    // Comparing the whole list fixes the number of arrows and their order from left to right, 105
    // apart.
    EXPECT_EQ(xs, (std::vector<double>{55, 160, 265}));
}

// A purchase adds 5 slots for 50 diamonds. 295 may still grow to 300, but at 300 even 5000
// diamonds do not help; 49 diamonds are one short and 50 just enough.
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
        // A tap at x 100 declines the question, where 220 accepts it, so no case sends anything.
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
    // Both replies are queued before the tap and answer the save and then the insert as they go
    // out.
    w.reply("UPDATE");
    w.reply("INSERT");
    w.tap(220, 320);
    w.settle(20);
    const auto sent = w.sent();
    ASSERT_GE(sent.size(), 1u);
    // The first statement holds both sides of the purchase: 295 + 5 = 300 slots and 50 - 50 = 0
    // diamonds.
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
    // 50 diamonds buy 10000 gold, so 100 becomes 10100; with 49 the same call above only reports
    // the shortage.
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
    // The results are handed over directly as post data, so no draw or payment is needed to reach
    // this screen.
    w.f.gm().setView(views::mode_gacha_play, post);
    w.settle(60);
    auto* play = static_cast<ModeGachaPlay*>(w.f.game().view(views::mode_gacha_play));
    ASSERT_EQ(w.f.gm().nowView(), play);
    EXPECT_EQ(play->now->getData.size(), 2u);
    EXPECT_FALSE(w.overlayShown());
    // Through the cut-scene to the first card, then its close button.
    w.settle(400);
    w.tap(295, 25);
    ASSERT_TRUE(w.f.gm().lastAsked());
    EXPECT_EQ(w.f.gm().lastAsked()->view, views::mode_gacha_front);
    // Case 2 went in with the post and has to come back with the request for the shop, or the
    // player would land on another summon.
    EXPECT_EQ(w.f.gm().lastAsked()->post["case"], 2);
}

}  // namespace
}  // namespace game
