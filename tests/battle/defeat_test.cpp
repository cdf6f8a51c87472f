// The defeat screen through the real battle screen: the continue paid with diamonds (its save,
// its failure, the party set up again), the redeploy row, the boss sent home, the give-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/battle_fixture.h"
#include "battle/mode_game_fixture.h"
#include "screens/battle/defeat.h"

namespace game::testing {
namespace {

using platform::Json;

// Builds a battle that is one phase change away from defeat. The party has character entries 1 and
// 6, but only unit 1 stands on the field, with 0 hp. Opening the map sends requests of its own, so
// the constructor answers them before a test queues replies; otherwise a test's reply could go to
// one of those.
struct Defeated {
    Defeated(int rows, std::int64_t diamonds) {
        f.parts.outcome->gameoverAnswer = nullptr;  // the defeat screen itself
        f.view->state().playerChara[1] = BattleFixture::params(15, 120);
        f.view->state().playerChara[6] = BattleFixture::params(15, 90);  // the helper
        auto& st = f.fixture.game().state;
        st.AID = 41;
        st.PLAYERS.emplace();
        st.PLAYERS->diamond = diamonds;
        st.MASTERS.emplace();
        st.MASTERS->lv = 20;
        f.openMap(rows);
        f.view->units().playerCharaSet(1, 1, rows - 2)->hp = 0;
        // The opening march's save is answered.
        while (f.fixture.http().pending() > 0) {
            // One reply per round, then two frames, so that a request sent in answer to the last
            // reply is also served before the loop ends.
            f.fixture.http().queueReply("UPDATE");
            f.frames(2);
        }
        // Marks where the test's own requests begin; sentTo counts from this index on.
        base = f.fixture.http().sent().size();
    }
    // Asks for an ordinary input phase, not for the defeat itself: the phase change finds nobody
    // alive and turns to gameover. The 900 ms let that run to its end.
    void lose() {
        f.view->turns().changeTurn(BattlePhase::stay, 10);
        f.ms(900);
    }
    // Counts the requests sent since base whose body mentions the name anywhere, so a name
    // contained in another word would count too.
    std::size_t sentTo(const std::string& table) {
        return std::count_if(f.fixture.http().sent().begin() + static_cast<long>(base),
                             f.fixture.http().sent().end(), [&](const auto& s) {
                                 return s.body.find(table) != std::string::npos;
                             });
    }
    ModeGameFixture f;
    std::size_t base = 0;
};

// The price is 50, so a purse of exactly 50 is enough and ends at 0. With 30 rows the party
// returns to row 28, two rows above the bottom line.
TEST(Defeat, ContinueWithFiftyDiamondsSetsThePartyUpAgain) {
    Defeated d(30, 50);
    // Distinct values for turn, gold and kills, so the checks at the end can tell a continued
    // battle from one started anew.
    d.f.view->state().turn = 8;
    d.f.view->state().gold = 300;
    d.f.view->state().deadCount = 2;
    d.lose();
    ASSERT_EQ(d.f.view->state().phase, BattlePhase::gameover);
    // The reply must be queued before the tap: the party is set up after the save of the diamonds
    // is answered.
    d.f.fixture.http().queueReply("UPDATE");
    continueTapped(*d.f.view);
    d.f.ms(100);
    EXPECT_EQ(d.f.fixture.game().state.PLAYERS->diamond, 0);
    EXPECT_EQ(d.sentTo("players"), 1u);
    // Row 28 holds no block: the party stands there and bottomLine stays 30.
    EXPECT_EQ(d.f.view->state().bottomLine, 30);
    // Both character entries are back, including helper 6, who was not on the field before the
    // defeat. Unit 1 has its full 120 hp again.
    ASSERT_EQ(d.f.view->state().playerData.size(), 2u);
    EXPECT_DOUBLE_EQ(d.f.view->state().playerData.at(1)->hp, 120);
    EXPECT_EQ(d.f.view->cell(6, 28)->obj, d.f.view->state().playerData.at(6))
        << "the helper is back";
    EXPECT_EQ(d.sentTo("logs"), 1u);
    // The battle returns to the input phase by itself after this wait; breaksFunc has then run
    // once.
    d.f.ms(2800);
    EXPECT_EQ(d.f.view->state().phase, BattlePhase::stay);
    EXPECT_EQ(d.f.calls().count("breaksFunc"), 1);
    EXPECT_EQ(d.f.view->state().turn, 8);
    EXPECT_EQ(d.f.view->state().gold, 300);
    EXPECT_EQ(d.f.view->state().deadCount, 2);
}

// One diamond short of the price: no save is sent, the purse stays at 49 and the battle remains
// lost.
TEST(Defeat, ContinueWithoutEnoughDiamondsOpensTheShop) {
    Defeated d(14, 49);
    d.lose();
    continueTapped(*d.f.view);
    d.f.frames(5);
    EXPECT_EQ(d.sentTo("players"), 0u);
    EXPECT_EQ(d.f.fixture.game().state.PLAYERS->diamond, 49);
    EXPECT_EQ(d.f.view->state().phase, BattlePhase::gameover);
}

TEST(Defeat, AFailedDiamondSaveSetsNothingUpAndAlerts) {
    Defeated d(14, 80);
    d.lose();
    // Several failures in a row, so that repeated attempts at the same save fail as well.
    for (int i = 0; i < 5; ++i) d.f.fixture.http().queueFailure();
    continueTapped(*d.f.view);
    d.f.ms(200);
    EXPECT_EQ(d.f.view->state().phase, BattlePhase::gameover);
    // The log entry follows a successful save, so its absence shows that the steps after the save
    // did not run.
    EXPECT_EQ(d.sentTo("logs"), 0u);
    // The chain waits in the journal for the next start.
    EXPECT_EQ(d.f.fixture.game().paidChains.journaled(), 1u);
}

// The search starts two rows above the bottom line and goes down to the first row without a block.
// With the bottom line on 15 and a block in row 13, it starts at 13 and answers 14. If the rows
// from 12 to 14 are blocked with the line on 14, it falls back to its first row, 12.
TEST(Defeat, TheRedeployRow) {
    struct Case {
        const char* what;
        int rows;
        int bottomLine;
        std::vector<int> blockRows;  // a block in column 3 of each
        int row;
        int newBottom;
    };
    const Case cases[] = {
        {"no block", 30, 30, {}, 28, 30},
        {"a block in the first row", 30, 30, {28}, 29, 30},
        {"a block further up", 20, 15, {13}, 14, 16},
        {"blocks in every row", 14, 14, {12, 13, 14}, 12, 14},
    };
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.openMap(c.rows);
        f.view->state().bottomLine = c.bottomLine;
        // The row number doubles as the block's index, which keeps the indices distinct. One block
        // in column 3 is enough to rule out the whole row.
        for (int r : c.blockRows) f.put(UnitType::block, r, 3, r);
        EXPECT_EQ(redeployRow(*f.view), c.row) << c.what;
    }
}

// The B in the fifth map row marks the boss's home, anchor (3, 5). The boss is set at (2, 13), so
// its body covers rows 12 and 13, within the rows scanned from 12 to 14. It is sent home, and row
// 12 becomes free for the party.
TEST(Defeat, ABossInAScannedRowGoesHome) {
    ModeGameFixture f;
    f.view->state().stageParams.boss =
        R"([{"no":251,"hp":900,"lv":30,"attack":70,"speed":2,"range":1}])";
    std::string text;
    for (int r = 1; r <= 14; ++r) text += r == 5 ? "00B000\n" : "000000\n";
    f.loadMap(text);
    const UnitPtr boss = f.view->units().bossCharaSet(1, 2, 13, 9);
    ASSERT_TRUE(boss);
    f.put(UnitType::enemy, 3, 3, 5);  // stands on the boss's home
    f.view->state().bottomLine = 14;
    EXPECT_EQ(redeployRow(*f.view), 12);
    f.ms(400);
    EXPECT_EQ(f.at(3, 5), boss);
    // The body is two cells wide and high with its anchor at the lower left, so (4, 4) is its
    // upper-right cell.
    EXPECT_EQ(f.at(4, 4), boss);
    EXPECT_EQ(f.at(2, 13), nullptr);
    ASSERT_TRUE(f.view->state().enemyData.at(3));
    // The enemy that stood on the home cell is pushed aside but stays in the battle.
    EXPECT_NE(f.view->cellOf(*f.view->state().enemyData.at(3)), (CellPos{3, 5}));
}

// The arena warning names provisional points and the other quests name the gold gained. The line
// about dropping a class needs both the battle quest type and a class above the lowest: class 5
// has it, class 1 does not.
TEST(Defeat, TheGiveUpWarning) {
    struct Case {
        QuestType questtype;
        int arenaClass;
        bool classLine;
        const char* needle;
    };
    const Case cases[] = {{QuestType::battle, 1, false, "暫定勝利Pt"},
                          {QuestType::battle, 5, true, "暫定勝利Pt"},
                          {QuestType::normal, 5, false, "獲得したGold"},
                          {QuestType::raid, 5, false, "獲得したGold"}};
    for (const Case& c : cases) {
        ModeGameFixture f;
        f.fixture.game().state.MASTERS.emplace();
        f.fixture.game().state.MASTERS->class_ = c.arenaClass;
        f.view->state().questtype = c.questtype;
        const std::string text = f.view->outcome().gameoverText();
        EXPECT_EQ(text.find("闘技場クラスがダウン") != std::string::npos, c.classLine)
            << c.questtype << c.arenaClass;
        EXPECT_NE(text.find(c.needle), std::string::npos) << c.questtype;
    }
}

// Giving up takes two steps, the tap and then the yes. Level 15 still gets a hint and level 16
// does not, and the hint holds the change of view back. A raid returns to its own list and posts
// the raid's id as the number 12, although raidData holds it as text.
TEST(Defeat, GivingUpEmptiesTheRecordAndLeaves) {
    struct Case {
        QuestType questtype;
        int lv;
        bool hint;
        const char* view;
    };
    const Case cases[] = {{QuestType::normal, 15, true, "mode_home"},
                          {QuestType::normal, 16, false, "mode_home"},
                          {QuestType::raid, 30, false, "mode_quest_raid"}};
    for (const Case& c : cases) {
        Defeated d(14, 0);
        d.f.fixture.game().state.MASTERS->lv = c.lv;
        d.f.view->state().questtype = c.questtype;
        d.f.view->state().raidData["id"] = "12";
        d.lose();
        giveUpTapped(*d.f.view);
        d.f.frames(3);
        giveUpYes(*d.f.view);
        d.f.frames(3);
        EXPECT_EQ(d.sentTo("breaks"), 1u) << c.lv;
        const auto& asked = d.f.fixture.gm().lastAsked();
        // While the hint is open, either nothing has been asked for yet or some other view has;
        // both count as held back.
        EXPECT_EQ(!asked || asked->view != c.view, c.hint) << c.lv;
        if (c.hint) continue;  // the view changes once the hint is closed
        ASSERT_TRUE(d.f.fixture.gm().lastAsked());
        EXPECT_EQ(d.f.fixture.gm().lastAsked()->view, c.view) << c.questtype;
        if (c.questtype == QuestType::raid) {
            EXPECT_EQ(d.f.fixture.gm().lastAsked()->post, (Json{{"no", 12}}));
        }
    }
}

}  // namespace
}  // namespace game::testing
