// The transfer password setting against the reference server: the passwords drawn and shown,
// a second tap replacing the first, and the limit on wrong proofs for a password set here.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "../core/kit_test_support.h"
#include "../hud/hud_world.h"
#include "screens/services/mode_etc_inheriting.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using tableserver::testing::saveText;
using testing::HudWorld;

// Follows the transfer password from its drawing to its use as proof on another device. The
// fixture logs one fresh account into the setting screen; setTo() fixes the password the next tap
// will draw, windowAfter() reads the window that follows, and rebind() goes straight to the server
// as the other device would. The server's answers tell the outcomes apart: UPDATE for a proof
// taken, REFUSED for a wrong one, LOCKED once too many have failed.
TEST(TransferPassword, FiveDigitsEachOfTheTen) {
    std::set<char> seen;
    // 400 draws of five digits give 2000 digits, so with an even draw the chance of missing one of
    // the ten is negligible.
    for (int i = 0; i < 400; ++i) {
        const std::string p = drawTransferPassword();
        ASSERT_EQ(p.size(), 5u);
        for (char c : p) {
            ASSERT_TRUE(c >= '0' && c <= '9') << p;
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 10u);
}

class EtcInheritingServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        aid_ = freshAccount();
        oudid_ =
            live_->value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", {Param::ofInteger(aid_)})
                .value_or("");
        w_ = std::make_unique<HudWorld>(live_);
        registerServicesScreens(w_->game());
        w_->addScreen(views::mode_title);
        w_->localPlayer(3, 10, 0);
        w_->state().AID = aid_;
        w_->game().httpClient.setDevice(oudid_);
        // The identity is set in two places, the client and the saved "uuid". Both must be in
        // place before the screen is entered below, because entry reads the account; the last test
        // changes the saved one and then no account is read.
        w_->game().files.dataSaveSys("uuid", oudid_);
        w_->enter(views::mode_etc_inheriting);
        w_->frames(5);
    }
    ModeEtcInheriting& screen() {
        return *static_cast<ModeEtcInheriting*>(w_->game().view(views::mode_etc_inheriting));
    }
    std::string stored() {
        return live_
            ->value(kMain, "SELECT `pass` FROM `ids` WHERE `id`=?", {Param::ofInteger(aid_)})
            .value_or("(none)");
    }
    // The window's text after a touch or tap, then the window closed again.
    std::string windowAfter(double y, bool tap) {
        // The two controls are driven differently: the set button by a tap, the current-password
        // button by finger events on the stage.
        if (tap) {
            w_->tap(160, y);
        } else {
            w_->p().stage().fingerDown(1, 160, y);
            w_->p().stage().fingerUp(1, 160, y);
        }
        w_->frames(40);
        const std::string text = testing::textsIn(*w_->gm().front_message());
        w_->tap(160, 240);
        w_->frames(40);
        return text;
    }
    std::string setTo(const std::string& pass) {
        // Replaces the random draw, so the tap saves a known password. The lambda holds its own
        // copy of pass because it stays in the screen after this call returns.
        screen().drawPassword = [pass] { return pass; };
        return windowAfter(ModeEtcInheriting::kSetY, true);
    }
    // Writes a new oudid and an empty password in one save, so an UPDATE uses the password up.
    std::string rebind(const std::string& proof) {
        return live_->table(kMain,
                            saveText("ids", "`id`=" + std::to_string(aid_),
                                     "oudid=NEW-" + std::to_string(aid_) + ";pass=", false, proof));
    }
    LiveServer* live_ = nullptr;
    std::int64_t aid_ = 0;
    std::string oudid_;
    std::unique_ptr<HudWorld> w_;
};

TEST_F(EtcInheritingServer, PasswordsAreSavedAndShownWithEveryDigit) {
    EXPECT_NE(windowAfter(ModeEtcInheriting::kCurrentY, false).find("設定されていません。"),
              std::string::npos);
    // Leading zeros are the point: a password that went through a number would come back as "0" or
    // "1234".
    for (const char* pass : {"00000", "01234"}) {
        SCOPED_TRACE(pass);
        EXPECT_NE(setTo(pass).find(std::string(pass) + "\n\n新しいパスワードを"),
                  std::string::npos);
        EXPECT_EQ(stored(), pass);
        EXPECT_NE(windowAfter(ModeEtcInheriting::kCurrentY, false).find(pass), std::string::npos);
    }
}

TEST_F(EtcInheritingServer, TheSecondTapReplacesTheFirst) {
    setTo("11111");
    setTo("22222");
    // The wrong proof goes first, since the UPDATE below moves the account and blanks its
    // password.
    EXPECT_EQ(rebind("11111"), "REFUSED");
    EXPECT_EQ(rebind("22222"), "UPDATE");
}

TEST_F(EtcInheritingServer, WrongProofsAreLimitedAndANewPasswordEndsTheCount) {
    setTo("24680");
    // The proofs 13570 to 13574 are five wrong ones, each refused; the sixth try is locked out
    // even though it is right.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rebind("1357" + std::to_string(i)), "REFUSED");
    EXPECT_EQ(rebind("24680"), "LOCKED");
    // A new password from the account's own device ends the wait.
    setTo("97531");
    EXPECT_EQ(stored(), "97531");
    EXPECT_EQ(rebind("97531"), "UPDATE");
}

TEST_F(EtcInheritingServer, TheRightProofAfterTheWaitIsTaken) {
    setTo("86420");
    for (int i = 0; i < 5; ++i) rebind("1357" + std::to_string(i));
    EXPECT_EQ(rebind("86420"), "LOCKED");
    // Moves the end of the wait into the past instead of sleeping through it. The password stays
    // as it was, so the UPDATE shows that the wait alone had stopped it.
    live_->db(kMain, "UPDATE `transferTries` SET `until`=1 WHERE `id`=?", {Param::ofInteger(aid_)});
    EXPECT_EQ(rebind("86420"), "UPDATE");
}

TEST_F(EtcInheritingServer, AnotherDevicesIdentityReadsNothing) {
    w_->game().files.dataSaveSys("uuid", "OTHER-" + oudid_);
    // Leaving for the menu first makes the second enter a new visit, which reads the account under
    // the changed identity.
    w_->enter(views::mode_etc);
    w_->enter(views::mode_etc_inheriting);
    w_->frames(10);
    EXPECT_FALSE(screen().account().has_value());
    EXPECT_FALSE(w_->p().alerts().open().empty());
}

}  // namespace
}  // namespace game
