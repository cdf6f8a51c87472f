// Two players become friends end to end: two games under their drivers, each with its own
// documents folder, against a tableserver on the test database; the pair's row read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driven_device.h"

namespace e2e {
namespace {

using tableserver::Param;

class FriendsE2E : public TwoPlayers {
  protected:
    std::string pair(const char* column) {
        return live
            ->value(kSub,
                    std::string("SELECT `") + column + "` FROM `friends` WHERE `ida`=? AND `idb`=?",
                    {Param::ofInteger(std::min(a, b)), Param::ofInteger(std::max(a, b))})
            .value_or("(none)");
    }
};

TEST_F(FriendsE2E, SearchApplyAcceptListAndRemove) {
    Device devA(live, a), devB(live, b);
    ASSERT_TRUE(devA.load()) << devA.game().log();
    ASSERT_TRUE(devB.load()) << devB.game().log();

    // A finds B by number and applies.
    ASSERT_TRUE(devA.enter("mode_friend_search"));
    EXPECT_NE(devA.allTexts().find("あなたのユーザーID:" + std::to_string(a)), std::string::npos);
    ASSERT_TRUE(devA.tap("native.textField"));
    ASSERT_TRUE(devA.game().send("type " + std::to_string(b)));
    ASSERT_TRUE(devA.tap("okbutton"));
    ASSERT_TRUE(devA.shows("フレンド申請を送りました")) << devA.game().log();
    EXPECT_EQ(pair("case"), "0");
    EXPECT_EQ(pair("send"), std::to_string(a));
    devA.closeMessage();
    EXPECT_TRUE(devA.settle([&] { return devA.view() == "mode_friend_search"; }));

    // B sees the badge and accepts.
    ASSERT_TRUE(devB.enter("mode_friend_front"));
    EXPECT_TRUE(devB.settle([&] { return devB.hasIn("entry_3", "alert"); }));
    EXPECT_FALSE(devB.hasIn("entry_1", "alert"));
    ASSERT_TRUE(devB.enter("mode_friend_app"));
    ASSERT_TRUE(devB.has("applicant_" + std::to_string(a))) << devB.allTexts();
    ASSERT_TRUE(devB.tap("accept"));
    ASSERT_TRUE(devB.shows("とフレンドになりました"));
    EXPECT_EQ(pair("case"), "1");
    devB.closeMessage();

    // Both lists show the other; only A's marks B as new.
    ASSERT_TRUE(devA.enter("mode_friend"));
    const std::string rowB = "friend_" + std::to_string(b);
    ASSERT_TRUE(devA.has(rowB)) << devA.allTexts();
    EXPECT_TRUE(devA.hasIn(rowB, "new"));
    ASSERT_TRUE(devB.enter("mode_friend"));
    const std::string rowA = "friend_" + std::to_string(a);
    ASSERT_TRUE(devB.has(rowA));
    EXPECT_FALSE(devB.hasIn(rowA, "new"));

    // A ends the friendship from B's card.
    ASSERT_TRUE(devA.tap(rowB));
    ASSERT_TRUE(devA.tap("remove"));
    ASSERT_TRUE(devA.tap("removeOk"));
    ASSERT_TRUE(devA.shows("フレンドを解除しました"));
    EXPECT_FALSE(devA.has(rowB));
    EXPECT_EQ(pair("id"), "(none)");
    ASSERT_TRUE(devB.enter("mode_friend"));
    EXPECT_TRUE(devB.shows("フレンドはいません"));
}

}  // namespace
}  // namespace e2e
