// Serial codes: the decision on a code's row, the redemption's requests over the scripted
// server, and one code claimed by two players against the reference server.
#include <gtest/gtest.h>

#include "../support/short_tag.h"

#include <memory>
#include <string>
#include <vector>

#include "../core/form_decode.h"
#include "../hud/hud_world.h"
#include "core/loading_overlay.h"
#include "core/text_data.h"
#include "screens/services/mode_etc_code.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;
using testing::HudWorld;
using testing::textsIn;

// Serial codes are checked here at three levels: decideCode as a plain function of row, use record
// and time, the screen's chain of requests over queued replies, and a claim written to a real
// database. CodeWorld holds one game with the code screen ready to enter, and redeem() drives it
// through the text field and the OK button. Scripted replies are taken in the order queued, so a
// test queues the whole chain before it calls redeem(). The database test builds one CodeWorld per
// player over the shared live server. kNow is the clock of the scripted cases.
constexpr std::int64_t kNow = 1800000000;

std::string invalidCode() {
    return getTextData("code.invalid", "ja");
}
// The message of a code redeemed, with the gifts' summary.
std::string received(std::string_view summary = "") {
    return getTextData("code.received", "ja", {summary});
}

// Every value is text, the numbers too. A user of 0 marks a one-shot code as still free: the
// decision cases expect Claim with 0 and Invalid with 9.
platform::Json codeRow(std::int64_t start, std::int64_t end, std::int64_t user, std::int64_t type) {
    return {{"id", "4"},
            {"code", "ABC"},
            {"starttime", std::to_string(start)},
            {"endtime", std::to_string(end)},
            {"user", std::to_string(user)},
            {"type", std::to_string(type)},
            {"gift", "[]"}};
}

// Both ends of the period belong to it: a start or an end equal to kNow still gives Claim, one
// second outside gives Invalid. Type 0 leads to a claim on the code's row, a positive type to a
// mark in the player's use record.
TEST(CodeDecision, PeriodOneShotAndTypes) {
    const platform::Json none = platform::Json::object();
    // The use record is keyed by type. Type 2 is in it, so a code of type 2 is Invalid, while type
    // 3 is absent and gives Mark.
    const platform::Json usedTwo = {{"2", 100}};
    const struct {
        const char* name;
        platform::Json row, uses;
        CodeDecision decision;
    } cases[] = {
        {"at its start", codeRow(kNow, kNow + 10, 0, 0), none, CodeDecision::Claim},
        {"at its end", codeRow(kNow - 10, kNow, 0, 0), none, CodeDecision::Claim},
        {"a second before", codeRow(kNow + 1, kNow + 10, 0, 0), none, CodeDecision::Invalid},
        {"a second after", codeRow(kNow - 10, kNow - 1, 0, 0), none, CodeDecision::Invalid},
        {"a used one-shot", codeRow(kNow - 10, kNow + 10, 9, 0), none, CodeDecision::Invalid},
        {"a new type", codeRow(kNow - 10, kNow + 10, 0, 3), usedTwo, CodeDecision::Mark},
        {"a type redeemed", codeRow(kNow - 10, kNow + 10, 0, 2), usedTwo, CodeDecision::Invalid},
        {"a negative type", codeRow(kNow - 10, kNow + 10, 0, -1), none, CodeDecision::Invalid},
        {"no period", {{"id", "4"}, {"type", "0"}}, none, CodeDecision::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideCode(c.row, c.uses, kNow), c.decision);
    }
}

// Without a live server the requests are answered by w.fake(). The title screen is added because
// several failures end there, and answerAlert() must have a view to land on.
struct CodeWorld {
    explicit CodeWorld(LiveServer* live = nullptr) : w(live) {
        registerServicesScreens(w.game());
        w.addScreen(views::mode_title);
        w.localPlayer(3, 10, 0);
        // The rows are built around kNow, so the game's time is pinned to it; a row from kNow + 1
        // to kNow + 5 is then one second early.
        w.state().TimeMaster = kNow;
    }
    ModeEtcCode& open() {
        w.enter(views::mode_etc_code);
        w.frames(2);
        return *static_cast<ModeEtcCode*>(w.game().view(views::mode_etc_code));
    }
    // Enters the screen afresh on each call. An empty code skips the typing but not the tap, which
    // is how the empty-field case is made. The frames must cover the whole chain of requests, up
    // to five in the scripted tests.
    void redeem(const std::string& code, int frames = 60) {
        auto& s = open();
        auto& fields = w.p().textFields();
        fields.setFocus(s.field());
        if (!code.empty()) fields.type(code);
        w.frames(2);
        w.tap(160, ModeEtcCode::kOkY);
        w.frames(frames);
    }
    // Bodies that start with "sql=" are taken raw after those four characters, the others are
    // form-decoded, so a test can compare either kind with plain text.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& r : w.fake().sent())
            out.push_back(r.body.rfind("sql=", 0) == 0 ? r.body.substr(4)
                                                       : testing::formDecode(r.body));
        return out;
    }
    std::string alertMessage() {
        auto open = w.p().alerts().open();
        return open.empty() ? "(none)" : open.front().message;
    }
    // With no alert open this just runs the frames, so a missing alert shows up in the caller's
    // check of current().
    void answerAlert() {
        auto open = w.p().alerts().open();
        if (!open.empty()) w.p().alerts().answer(open.front().handle, 1);
        w.frames(40);
    }
    std::string message() { return textsIn(*w.gm().front_message()); }
    std::string current() { return w.gm().nowView() ? w.gm().nowView()->viewName() : ""; }

    HudWorld w;
};

TEST(EtcCode, AnEmptyFieldStartsNoCheck) {
    CodeWorld c;
    c.redeem("");
    EXPECT_TRUE(c.w.fake().sent().empty());
    EXPECT_FALSE(c.open().confirmEnabled());
}

// The replies follow the chain: no use row, the row inserted, the row read again, the code's row,
// the claim. Hence bodies[1] is the insert, bodies[3] the code lookup and bodies[4] the claim,
// which writes the player's id as the code's user.
TEST(EtcCode, AFirstRedemptionMakesTheUseRowThenClaims) {
    CodeWorld c;
    c.w.state().AID = 7;
    c.w.fake().queueReply("NoData");
    c.w.fake().queueReply("null");
    c.w.fake().queueReply(R"({"id":"7","data":""})");
    c.w.fake().queueReply(codeRow(kNow - 5, kNow + 5, 0, 0).dump());
    c.w.fake().queueReply("UPDATE");
    c.redeem("ABC");
    const auto bodies = c.sent();
    // An ASSERT, because the lines below index up to bodies[4].
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[1], "INSERT INTO `codeUses` (`id`) VALUES (7)");
    EXPECT_NE(bodies[3].find("codes"), std::string::npos);
    EXPECT_NE(bodies[4].find("user=7"), std::string::npos) << bodies[4];
    EXPECT_NE(c.message().find(received()), std::string::npos);
}

// An empty alert field stands for the common network alert, which leads to the title. The first
// case shows the same text 3 but from the screen itself, and leads back to the menu, so the text
// alone does not tell the two apart.
TEST(EtcCode, EachOutcomeLeadsBackToTheMenuOrTheTitle) {
    const struct {
        const char* name;
        std::vector<std::string> replies;     // "!" a transport failure
        std::string alert;                    // the screen's alert; empty: the common one
        const char* after = views::mode_etc;  // where the screen's alert leads
    } cases[] = {
        {"uses unread", {"!"}, getTextData(3)},
        {"no such code", {R"({"id":"7","data":""})", "NoData"}, invalidCode()},
        {"out of its period",
         {R"({"id":"7","data":""})", codeRow(kNow + 1, kNow + 5, 0, 0).dump()},
         invalidCode()},
        {"the type redeemed before",
         {R"({"id":"7","data":"{\"3\":5}"})", codeRow(kNow, kNow, 0, 3).dump()},
         invalidCode()},
        {"the use row still missing", {"NoData", "null", "NoData"}, ""},
        {"the claim refused",
         {R"({"id":"7","data":""})", codeRow(kNow, kNow, 0, 0).dump(), "REFUSED"},
         invalidCode(),
         views::mode_title},
        {"the claim failing",
         {R"({"id":"7","data":""})", codeRow(kNow, kNow, 0, 0).dump(), "!"},
         ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CodeWorld c;
        c.w.state().AID = 7;
        for (const auto& r : k.replies) {
            if (r == "!") {
                // One send plus kMaxResends repeats must all fail before the request counts as
                // failed, hence the <= in the loop.
                for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i)
                    c.w.fake().queueFailure();
            } else {
                c.w.fake().queueReply(r);
            }
        }
        c.redeem("ABC");
        if (k.alert.empty()) {
            EXPECT_EQ(c.alertMessage(), getTextData(3));
            c.answerAlert();
            EXPECT_EQ(c.current(), views::mode_title);
        } else {
            EXPECT_EQ(c.alertMessage(), k.alert);
            c.answerAlert();
            EXPECT_EQ(c.current(), k.after);
        }
        // Holds for each case, including the last two, where the code's row was good and just the
        // claim went wrong.
        EXPECT_EQ(c.message().find(received()), std::string::npos);
    }
}

// A skip in SetUp keeps the test body from running, so the body uses live_ without a null check.
// The pointer is borrowed from LiveServer::get and not freed here.
class EtcCodeServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
    }
    // The stored row and the local state must agree at the start: both hold 10 diamonds and the
    // same id, and the client carries the device that belongs to the account.
    std::unique_ptr<CodeWorld> player() {
        const std::int64_t aid = freshAccount();
        live_->db(kMain,
                  "INSERT INTO `players` (`id`,`diamond`,`unit`,`unitindex`) VALUES (?,10,50,1)",
                  {Param::ofInteger(aid)});
        auto c = std::make_unique<CodeWorld>(live_);
        c->w.state().AID = aid;
        c->w.game().httpClient.setDevice(tableserver::testing::deviceOf(aid));
        // Real time instead of kNow, since the code in the database test gets its period from the
        // current clock.
        c->w.state().TimeMaster = static_cast<std::int64_t>(std::time(nullptr));
        c->w.state().PLAYERS->id = std::to_string(aid);
        c->w.state().PLAYERS->diamond = 10;
        return c;
    }
    // "(none)" keeps a missing value apart from an empty one; the check on codeUses expects "" and
    // would fail if the row had not been made.
    std::string cell(tableserver::testing::Server s, const std::string& sql, std::int64_t v) {
        return live_->value(s, sql, {Param::ofInteger(v)}).value_or("(none)");
    }
    LiveServer* live_ = nullptr;
};

// The gifts add 5 + 1 + 2 = 8 diamonds to the 10 held, giving 18. The fourth gift, of type hat,
// adds nothing: the summary has three lines and the log three entries.
TEST_F(EtcCodeServer, OfTwoPlayersClaimingOneCodeTheFirstGetsItsGifts) {
    const std::string code = "S" + testing_support::shortTag(freshAccount());
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    live_->db(kSubex,
              "INSERT INTO `codes` (`code`,`starttime`,`endtime`,`user`,`type`,`gift`) "
              "VALUES (?,?,?,0,0,?)",
              {Param::ofText(code), Param::ofInteger(now - 100), Param::ofInteger(now + 1000),
               Param::ofText(R"([{"type":"diamond","qty":5},{"type":"diamond","qty":1},)"
                             R"({"type":"diamond","qty":2},{"type":"hat","qty":3}])")});
    auto a = player();
    auto b = player();
    const std::int64_t aid = a->w.state().AID;
    a->redeem(code, 200);
    const std::string shown = a->message();
    EXPECT_NE(shown.find(received("\nダイヤ 5個\nダイヤ 1個\nダイヤ 2個")), std::string::npos)
        << shown << " " << a->alertMessage();
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?", aid), "18");
    EXPECT_EQ(
        live_->value(kSubex, "SELECT `user` FROM `codes` WHERE `code`=?", {Param::ofText(code)}),
        std::to_string(aid));
    EXPECT_EQ(cell(kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=? AND `case`=12", aid), "3");
    // The use row was made and a one-shot code leaves it empty.
    EXPECT_EQ(cell(kSubex, "SELECT `data` FROM `codeUses` WHERE `id`=?", aid), "");

    // The row's user is now the first player's id and no longer 0, so the second player meets the
    // used one-shot case and keeps the 10 diamonds.
    b->redeem(code, 200);
    EXPECT_EQ(b->alertMessage(), invalidCode());
    EXPECT_EQ(cell(kMain, "SELECT `diamond` FROM `players` WHERE `id`=?", b->w.state().AID), "10");
    // The checks above are EXPECTs, which carry on after a failure, so the code's row is removed
    // then too.
    live_->db(kSubex, "DELETE FROM `codes` WHERE `code`=?", {Param::ofText(code)});
}

}  // namespace
}  // namespace game
