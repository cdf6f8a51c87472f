// A serial code end to end: two players' games under their drivers try one seeded one-shot
// code; the first receives its gifts, the second is refused, and the rows are read back.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "driven_device.h"

namespace e2e {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kSubex;

class SerialCodeE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live = LiveServer::get(reason);
        if (!live) GTEST_SKIP() << reason;
        for (std::int64_t* id : {&a, &b}) {
            *id = freshAccount();
            const Param me = Param::ofInteger(*id);
            live->db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`) VALUES (?,?,3)",
                     {me, Param::ofText("符" + std::to_string(*id))});
            live->db(kMain,
                     "INSERT INTO `players` (`id`,`diamond`,`unit`,`unitindex`) VALUES (?,10,50,1)",
                     {me});
        }
        code = "E2E" + std::to_string(a);
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        live->db(kSubex,
                 "INSERT INTO `codes` (`code`,`starttime`,`endtime`,`user`,`type`,`gift`) "
                 "VALUES (?,?,?,0,0,?)",
                 {Param::ofText(code), Param::ofInteger(now - 3600), Param::ofInteger(now + 86400),
                  Param::ofText(R"([{"type":"diamond","qty":5}])")});
    }
    void TearDown() override {
        if (!live) return;
        for (std::int64_t id : {a, b}) {
            const std::vector<Param> me = {Param::ofInteger(id)};
            live->db(kMain, "DELETE FROM `masters` WHERE `id`=?", me);
            live->db(kMain, "DELETE FROM `players` WHERE `id`=?", me);
            live->db(kSubex, "DELETE FROM `codeUses` WHERE `id`=?", me);
        }
        live->db(kSubex, "DELETE FROM `codes` WHERE `code`=?", {Param::ofText(code)});
    }
    void redeem(Device& d) {
        ASSERT_TRUE(d.load()) << d.game().log();
        ASSERT_TRUE(d.enter("mode_etc_code"));
        ASSERT_TRUE(d.tap("native.textField"));
        ASSERT_TRUE(d.game().send("type " + code));
        ASSERT_TRUE(d.tap("okbutton"));
    }
    std::string diamonds(std::int64_t id) {
        return live
            ->value(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?", {Param::ofInteger(id)})
            .value_or("(none)");
    }

    LiveServer* live = nullptr;
    std::int64_t a = 0, b = 0;
    std::string code;
};

TEST_F(SerialCodeE2E, TheFirstPlayerReceivesTheGiftsAndTheSecondIsRefused) {
    Device devA(live, a), devB(live, b);
    redeem(devA);
    ASSERT_TRUE(devA.shows("特典を受け取りました")) << devA.alerts() << devA.game().log();
    EXPECT_TRUE(devA.shows("ダイヤ 5個"));
    EXPECT_EQ(diamonds(a), "15");
    EXPECT_EQ(
        live->value(kSubex, "SELECT `user` FROM `codes` WHERE `code`=?", {Param::ofText(code)}),
        std::to_string(a));
    devA.closeMessage();
    EXPECT_TRUE(devA.settle([&] { return devA.view() == "mode_etc"; }));

    redeem(devB);
    EXPECT_TRUE(devB.settle([&] {
        return devB.alerts().find("無効なコードです") != std::string::npos;
    })) << devB.alerts();
    EXPECT_EQ(diamonds(b), "10");
    ASSERT_TRUE(devB.game().send("alert 1"));
    EXPECT_TRUE(devB.settle([&] { return devB.view() == "mode_etc"; }));
}

}  // namespace
}  // namespace e2e
