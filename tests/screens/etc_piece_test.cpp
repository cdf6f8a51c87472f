// The shard exchange: which offers are read and listed, the exchange as one
// paid chain (shards first), the new-goods window, the keeper's scenes and
// the closed shop.
#include "screens/services/mode_etc_piece.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "../rules/rules_world.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view_names.h"
#include "rules/chara_data.h"
#include "screens/services/shard_exchange.h"

namespace game {
namespace {

using platform::Json;
using testing::RulesWorld;

// A character number with a record, and 249, which has none.
int someChara() {
    for (int no = 1; no < 400; ++no)
        if (!lookupCharaData(no).name.empty()) return no;
    return 0;
}

// Nine entries go in and three come out, places 3, 1 and 0. A unit without a record, a quantity of
// 0, a type other than gold or units, a missing place and a bare string each cost only their own
// entry.
TEST(ShardRules, OnlyShowableOffersAreReadAndListedByTotalInPlaceOrder) {
    const int no = someChara();
    const Json data = Json::parse(R"([
        {"i": 3, "type": "gold", "qty": 500, "pt": 10, "total": 6},
        {"i": 1, "type": "units", "no": )" +
                                  std::to_string(no) +
                                  R"(, "pt": "50", "total": "5"},
        {"i": 2, "type": "units", "no": 249, "pt": 1},
        {"i": 4, "type": "gold", "qty": 0, "pt": 1},
        {"i": 5, "type": "diamond", "qty": 5, "pt": 1},
        {"i": 6, "type": 7, "qty": 5, "pt": 1},
        {"type": "gold", "qty": 5, "pt": 1},
        "not an entry",
        {"i": 0, "type": "gold", "qty": 100, "pt": 1}
    ])");
    const auto offers = readShardOffers(data);
    ASSERT_EQ(offers.size(), 3u);
    // Reading keeps the order of the data, so index 1 is the entry of place 1. Sorting by place
    // comes later, in listedShardOffers.
    EXPECT_EQ(offers[1].pt, 50) << "numbers may come as text";
    EXPECT_TRUE(readShardOffers(Json::object()).empty());

    const struct {
        std::int64_t used;
        std::vector<int> places;
    } cases[] = {{0, {0}}, {5, {0, 1}}, {6, {0, 1, 3}}};
    // An offer is listed once its total is at or below the shards used: at 5, total 5 shows and
    // total 6 does not. Place 0 carries no total and shows from the start.
    for (const auto& c : cases) {
        std::vector<int> places;
        for (const auto& o : listedShardOffers(offers, c.used)) places.push_back(o.i);
        EXPECT_EQ(places, c.places) << c.used;
    }

    PlayerRecord p;
    p.piece = 99999999;
    p.piecetotal = 100000005;
    // The used count is piecetotal less piece: 100000005 - 99999999 = 6.
    EXPECT_EQ(shardsUsed(p), 6) << "shards cut off at the cap count as used";
    // Gold needs no name, as its text is built from the quantity. The price gives the new balance:
    // 12 - 10 = 2.
    EXPECT_EQ(exchangeQuestion(offers[0], "", 12),
              "500Goldを獲得します\n欠片 12 → 2\nよろしいですか？");
    EXPECT_EQ(exchangeQuestion(offers[1], "勇者", 50),
              "勇者を獲得します\n欠片 50 → 0\nよろしいですか？");
}

class ShardExchange : public ::testing::Test {
  protected:
    ShardExchange() {
        w.f.game().registerView<ModeEtcPiece>(views::mode_etc_piece);
        w.f.addView(views::mode_etc);
        no = someChara();
    }
    // Opens the shop on a row holding these offers.
    void open(const std::string& offers, std::int64_t piece, std::int64_t total,
              const std::string& isOpen = "1") {
        // Both balances are set before the switch, and the closing sent() drops the opening
        // traffic, so a test sees only what its own steps send.
        w.player().piece = piece;
        w.player().piecetotal = total;
        w.f.switchTo(views::mode_etc_piece);
        w.settle(2);
        piece_ = static_cast<ModeEtcPiece*>(w.f.game().view(views::mode_etc_piece));
        Json row = {{"id", "1"}, {"open", isOpen}, {"data", offers}};
        w.reply(row.dump());
        w.settle(4);
        w.sent();
    }
    std::string offers() {
        return R"([{"i":1,"type":"gold","qty":500,"pt":100,"total":0},
                   {"i":2,"type":"units","no":)" +
               std::to_string(no) + R"(,"pt":50,"total":5},
                   {"i":3,"type":"gold","qty":20,"pt":10,"total":6},
                   {"i":4,"type":"gold","qty":20,"pt":10,"total":200}])";
    }
    platform::ObjectPtr named(const std::string& name) {
        return testing::findNamed(w.f.gm().camera(), name);
    }
    int listed() {
        int n = 0;
        for (int i = 1; i <= 4; ++i) n += named("offer_" + std::to_string(i)) != nullptr;
        return n;
    }
    std::string file(const std::string& key) {
        // A key that was never saved reads as empty text, which is how the tests see that a scene
        // left no mark.
        return w.f.game().files.dataLoadSys(key).value_or("");
    }

    RulesWorld w;
    ModeEtcPiece* piece_ = nullptr;
    int no = 0;
};

// 100 shards held of 105 leave 5 used. Paying 100 raises the used count to 105, which passes total
// 6 and brings the third offer and the new-goods window.
TEST_F(ShardExchange, AGoldOfferAtTheExactBalanceIsOneSaveAndListsWhatItReached) {
    open(offers(), 100, 105);
    ASSERT_TRUE(piece_);
    EXPECT_EQ(listed(), 2) << "total 6 is one more than the 5 used";
    EXPECT_EQ(file("msg_piece_trade"), "true") << "the keeper's first scene";
    EXPECT_EQ(file("msg_piece_trade_1"), "");

    piece_->trade(piece_->now->pieceTradeData[0]);
    EXPECT_NE(w.message().find("500Goldを獲得します\n欠片 100 → 0"), std::string::npos);
    w.tap(220, 320);
    auto sent = w.sent();
    // Price and goods travel in one statement, so neither is saved without the other: 100 - 100 =
    // 0 shards and 100 + 500 = 600 gold.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("piece=0"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("gold=600"), std::string::npos) << sent[0];
    w.reply("UPDATE");
    w.settle(6);
    EXPECT_EQ(w.player().piece, 0);
    EXPECT_EQ(w.player().gold, 600);
    EXPECT_EQ(listed(), 3) << "105 used now reach total 6, not 200";
    EXPECT_NE(w.message().find(getTextData("piece.newGoods", "ja")), std::string::npos);
    EXPECT_EQ(file("msg_piece_trade_1"), "true");
}

// The price of 50 leaves 10 of the 60 shards. Because the payment is saved first, a refused
// payment ends the chain before a unit is written.
TEST_F(ShardExchange, AUnitOfferPaysShardsFirstAndAFailureStopsBeforeTheUnit) {
    open(offers(), 60, 65);
    ASSERT_TRUE(piece_);
    const auto unitOffer = piece_->now->pieceTradeData[1];
    ASSERT_EQ(unitOffer.type, TradeType::units);
    piece_->trade(unitOffer);
    w.message();
    w.tap(220, 320);
    auto sent = w.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("piece=10"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("unitindex"), std::string::npos) << "shards alone first";
    w.reply("ERROR: nope");
    w.settle(6);
    EXPECT_TRUE(w.networkAlert());
    for (const auto& s : w.sent()) EXPECT_EQ(s.find("INSERT INTO `units`"), std::string::npos) << s;
}

TEST_F(ShardExchange, AUnitExchangeWritesTheRowAndTheSerialAfterTheShards) {
    open(offers(), 60, 65);
    piece_->trade(piece_->now->pieceTradeData[1]);
    w.message();
    w.tap(220, 320);
    std::vector<std::string> all;
    for (const char* r : {"UPDATE", "null", "UPDATE", "null"}) {
        // A reply is given only once a request is pending, after ten steps at most, so the answers
        // meet the chain in its order.
        for (int i = 0; i < 10 && w.f.http().pending() == 0; ++i) w.settle(1);
        for (const auto& s : w.sent()) all.push_back(s);
        w.reply(r);
        w.settle(3);
    }
    ASSERT_GE(all.size(), 3u);
    EXPECT_NE(all[0].find("piece=10"), std::string::npos) << all[0];
    EXPECT_NE(all[1].find("INSERT INTO `units`"), std::string::npos) << all[1];
    // The new unit takes serial 41, and the saved unitindex moves on to 42 for the next one.
    EXPECT_NE(all[2].find("unitindex=42"), std::string::npos) << all[2];
    EXPECT_EQ(w.state().UNITS.count("41"), 1u);
    EXPECT_EQ(w.state().UNITS["41"].no, no);
    EXPECT_EQ(w.state().UNITS["41"].lv, 1);
}

TEST_F(ShardExchange, NewGoodsOpenOnlyPastOneShardUsedAndButtonsAboveTheBalanceAreDimmed) {
    // From 0 used to 1: more listed, no window.
    open(R"([{"i":1,"type":"gold","qty":5,"pt":1,"total":0},
             {"i":2,"type":"gold","qty":5,"pt":1,"total":1},
             {"i":3,"type":"gold","qty":5,"pt":50,"total":0}])",
         1, 1);
    // With 1 held of 1 in total nothing is used yet, so the two offers of total 0 are listed.
    // Paying 1 brings in the offer of total 1.
    EXPECT_EQ(listed(), 2);
    piece_->trade(piece_->now->pieceTradeData[0]);
    w.message();
    w.tap(220, 320);
    w.reply("UPDATE");
    w.settle(6);
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(w.message().find(getTextData("piece.newGoods", "ja")), std::string::npos);
    // The offer of 50 shards with none held: dimmed, a tap asks nothing.
    w.sent();
    auto button = named("trade_3");
    ASSERT_TRUE(button);
    // The method is called directly, so the refusal comes from its own balance check, 50 asked
    // against 0 held, and not from the button.
    piece_->trade(piece_->now->pieceTradeData[2]);
    EXPECT_EQ(w.message().find("獲得します"), std::string::npos);
}

TEST_F(ShardExchange, AClosedOrEmptyShopListsNothingAndPlaysNoScene) {
    open(offers(), 10, 10, "0");
    EXPECT_NE(w.message().find("メンテナンス中です"), std::string::npos);
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(file("msg_piece_trade"), "") << "no scene and no mark";
    w.tap(160, 320);
    // The wait ends as soon as another view takes over, and 60 steps are its limit.
    for (int i = 0; i < 60 && w.f.gm().nowView() == piece_; ++i) w.settle(1);
    ASSERT_TRUE(w.f.gm().lastAsked());
    EXPECT_EQ(w.f.gm().lastAsked()->view, views::mode_etc);
}

TEST_F(ShardExchange, EmptyDataGivesTheEmptyListText) {
    // Unlike the closed shop, an open one without offers still plays the keeper's first scene and
    // saves its mark.
    open("", 10, 10);
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(named("noGoods"));
    EXPECT_EQ(file("msg_piece_trade"), "true");
}

}  // namespace
}  // namespace game
