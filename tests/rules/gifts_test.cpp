/*
 * Tests how a gift text becomes typed entries and how those are paid out to the player. A payout
 * runs as a chain of writes, each sent after the one before is confirmed: the caller's claim
 * first, then new units, the player's balances, and finally book or diamond log rows. A summary
 * text reaches the callback once the chain ends, while a refused step stops it and raises the
 * network alert. The tests play the server by reading each body and answering in the form that
 * body calls for.
 */
#include "rules/gifts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/chara_data.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::kAid;
using testing::kNow;
using testing::RulesWorld;

// The balances are written as final values, not increments, and all four go out together even if
// only one changed.
std::string players(std::int64_t gold, std::int64_t diamond, std::int64_t pt,
                    std::int64_t unitindex) {
    return RulesWorld::saveText(
        "players", {{"gold", gold}, {"diamond", diamond}, {"pt", pt}, {"unitindex", unitindex}});
}

// Here qty is the gift's amount and after the diamond balance once it is added. Case 11 is what
// DiamondLogCase::MailGift writes.
std::string logRow(std::int64_t qty, std::int64_t after) {
    return RulesWorld::saveText(
        "logs", {{"mid", kAid}, {"qty", qty}, {"after", after}, {"case", 11}, {"created", kNow}},
        false, {{"id", ""}});
}

std::string nameOf(RulesWorld& w, int no) {
    return getCharaData(w.f.p().random(), no).name;
}

// A step handed to the payout as its first write. The last argument, flag 1, does not appear in
// the request body, as kClaimSent shows.
const ChainStep kClaim =
    ChainStep::save("newsOpen", {{"mid", kAid}, {"mailsid", 77}}, {{"flag", 2}}, {{"flag", 1}});
const std::string kClaimSent =
    RulesWorld::saveText("newsOpen", {{"flag", 2}}, false, {{"mid", kAid}, {"mailsid", 77}});

// Each entry keeps its place; a name of no gift, or a type that is no text, gives nothing.
TEST(GiftList, EachTypeIsReadByItsName) {
    const auto items = parseGiftList(
        R"([{"type":"diamond"},{"type":"pt"},{"type":"gold"},{"type":"unit"},{"type":"units"},)"
        R"({"type":"Gold"},{"type":3},{}])");
    ASSERT_TRUE(items);
    std::vector<GiftType> types;
    for (const GiftItem& item : *items) types.push_back(item.type);
    using enum GiftType;
    // Matching is exact: "units" and "Gold" do not count as near misses, and a numeric or absent
    // type is read as other instead of failing the whole list.
    EXPECT_EQ(types, (std::vector<GiftType>{diamond, pt, gold, unit, other, other, other, other}));
    for (const GiftType type : {diamond, pt, gold, unit, other})
        EXPECT_EQ(giftTypeOf(to_string(type)), type) << to_string(type);
}

// A quantity or number past what 64 bits hold reads as none, never as a wrapped value.
TEST(GiftList, NumbersPastTheWholeRangeReadAsNone) {
    // The text 9223372036854775808 is one more than the largest signed 64-bit value. The valid
    // third entry shows that bad numbers do not spoil their neighbours.
    const auto items = parseGiftList(
        R"([{"type":"unit","no":1e44,"qty":-1e30},{"type":"gold","qty":"9223372036854775808"},)"
        R"({"type":"gold","qty":120}])");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].no, 0);
    EXPECT_EQ((*items)[0].qty, 0);
    EXPECT_EQ((*items)[1].qty, 0);
    EXPECT_EQ((*items)[2].qty, 120);
}

TEST(AddGift, EachTypeWritesItsRowsAfterTheClaim) {
    // The player starts with 100 gold, 100 diamonds, 0 pt and serial 41.
    const struct {
        const char* name;
        std::string gift;
        // Starting balances, overwritten before the payout. In the cap case gold goes from 9999990
        // to 9999999 instead of 10000090, and pt from 99990 to 100000. Diamonds are already full,
        // yet their gift of 50 is still logged with an unchanged balance.
        std::int64_t gold = 100, diamond = 100, pt = 0;
        std::vector<std::string> sent;  // each confirmed before the next
        // Lists the gift's own quantity even when a cap cut what was added. Entries of an unknown
        // type or a quantity of 0 or less are left out.
        std::string summary;
        // A unit numbered 0 is skipped and uses up no serial, so two valid units take 41 and 42
        // and leave the next serial at 43.
        std::vector<int> units = {};  // the characters given, serials from 41
    } cases[] = {
        {"gold as text, another type, diamonds",
         R"([{"type":"gold","qty":"500"},{"type":"stone","qty":3},{"type":"diamond","qty":10}])",
         100,
         100,
         0,
         {kClaimSent, players(600, 110, 0, 41), logRow(10, 110)},
         "\nGold 500\nダイヤ 10個"},
        {"two diamond entries log their balances",
         R"([{"type":"diamond","qty":5},)"
         R"({"type":"diamond","qty":"7"}])",
         100,
         100,
         0,
         {kClaimSent, players(100, 112, 0, 41), logRow(5, 105), logRow(7, 112)},
         "\nダイヤ 5個\nダイヤ 7個"},
        {"currencies at their caps",
         R"([{"type":"gold","qty":100},{"type":"diamond","qty":50},{"type":"pt","qty":100}])",
         9999990,
         9999999,
         99990,
         {kClaimSent, players(9999999, 9999999, 100000, 41), logRow(50, 9999999)},
         "\nGold 100\nダイヤ 50個\n友情Pt 100"},
        {"quantities of 0 and below pay nothing",
         R"([{"type":"gold","qty":0},{"type":"diamond","qty":-10},{"type":"pt","qty":"-5"}])",
         100,
         100,
         0,
         {kClaimSent},
         ""},
        {"units at level 1 with the next serials",
         R"([{"type":"unit","no":4},{"type":"unit","no":"10"},{"type":"unit","no":0}])",
         100,
         100,
         0,
         {kClaimSent,
          "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES "
          "(NULL,5,41,4,1,0,0),(NULL,5,42,10,1,0,0)",
          players(100, 100, 0, 43),
          "INSERT INTO `books` (`id`,`mid`,`no`) VALUES (NULL,5,4),(NULL,5,10)"},
         "",
         {4, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        w.player().gold = c.gold;
        w.player().diamond = c.diamond;
        w.player().pt = c.pt;
        std::optional<std::string> summary;
        addGiftFunc(w.view, c.gift, DiamondLogCase::MailGift,
                    [&](const std::string& s) { summary = s; }, {kClaim});
        EXPECT_TRUE(w.overlayShown());
        std::vector<std::string> sent;
        // One round more than the expected writes, so that a surplus request would be collected
        // and fail the comparison.
        for (std::size_t i = 0; i < c.sent.size() + 1; ++i) {
            w.settle();
            for (auto& body : w.sent()) {
                sent.push_back(body);
                // A raw INSERT statement is answered with null, a save with an empty id with
                // INSERT, and any other save with UPDATE. The chain goes on only after a fitting
                // answer.
                w.reply(body.rfind("INSERT", 0) == 0               ? "null"
                        : body.find("`id`=&") != std::string::npos ? "INSERT"
                                                                   : "UPDATE");
            }
        }
        w.settle();
        EXPECT_EQ(sent, c.sent);
        ASSERT_TRUE(summary);
        std::string expected = c.summary;
        // Character names come from the data table, so the expected text follows it if a name
        // changes.
        for (int no : c.units) expected += "\n" + nameOf(w, no);
        EXPECT_EQ(*summary, expected);
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            // Units are stored under their serial as text, so the first is found at "41" and the
            // second at "42".
            const auto unit = w.state().UNITS.find(std::to_string(41 + i));
            ASSERT_NE(unit, w.state().UNITS.end());
            EXPECT_EQ(unit->second.no, c.units[i]);
            EXPECT_EQ(unit->second.lv, 1);
        }
        EXPECT_EQ(w.state().UNITS.size(), c.units.size());
        EXPECT_FALSE(w.networkAlert());
        // The overlay is the caller's to hide.
        EXPECT_TRUE(w.overlayShown());
    }
}

TEST(AddGift, NothingToApplyCallsBackAtOnce) {
    for (const char* gift : {"", "[]", R"([{"type":"gold","qty":0}])", "not json"}) {
        SCOPED_TRACE(gift);
        RulesWorld w;
        std::optional<std::string> summary;
        addGiftFunc(w.view, gift, DiamondLogCase::SerialGift,
                    [&](const std::string& s) { summary = s; });
        // Checked before any frame runs: the callback must come from within the call itself. No
        // claim is passed here; with one, a gift worth nothing would still send it, as the
        // zero-quantity case above shows.
        EXPECT_EQ(summary, "");
        w.settle();
        EXPECT_TRUE(w.sent().empty());
    }
}

TEST(AddGift, ARefusedClaimPaysNothing) {
    RulesWorld w;
    bool called = false;
    addGiftFunc(w.view, R"([{"type":"gold","qty":500}])", DiamondLogCase::MailGift,
                [&](const std::string&) { called = true; }, {kClaim});
    w.settle();
    EXPECT_EQ(w.sent(), std::vector<std::string>{kClaimSent});
    w.reply("ERROR: refused");
    // The longer wait gives the alert time to appear, and would also bring out any payment sent
    // after the refusal.
    w.settle(30);
    EXPECT_TRUE(w.sent().empty());  // no payment after a refused claim
    EXPECT_TRUE(w.networkAlert());
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace game
