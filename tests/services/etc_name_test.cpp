// The name change: the length limit, the taken-name check and the save, scripted and against
// the reference server.
#include <gtest/gtest.h>

#include "../support/short_tag.h"

#include <functional>
#include <memory>
#include <string>

#include "../hud/hud_world.h"
#include "core/text_data.h"
#include "screens/services/mode_etc_name.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using testing_support::shortTag;

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::LiveServer;
using testing::HudWorld;

// Drives the name change from the typed text to the stored row. A confirmed name goes through the
// length limit, then a request asking whether it is taken, then the save, and the local name
// changes after the save has succeeded. NameWorld works the screen over scripted replies or the
// live server; open() must come before typing or confirming. RaceTransport slips another player's
// write between the two requests to show that the save itself also refuses a taken name.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The constructor does not enter the screen, so a test can set the account, device and name first
// and then call open().
struct NameWorld {
    explicit NameWorld(LiveServer* live = nullptr) : w(live) {
        registerServicesScreens(w.game());
        w.addScreen(views::mode_title);
        w.localPlayer(3, 10, 0);
    }
    void open() {
        w.enter(views::mode_etc_name);
        w.frames(2);
    }
    ModeEtcName& screen() {
        return *static_cast<ModeEtcName*>(w.game().view(views::mode_etc_name));
    }
    void type(const std::string& text) {
        auto& fields = w.p().textFields();
        fields.setFocus(screen().field());
        fields.type(text);
        w.frames(2);
    }
    // Presses the button with finger events on the stage. The frames must last until both requests
    // are answered, so the live and failing cases ask for 60.
    void confirm(int frames = 30) {
        w.p().stage().fingerDown(1, 160, ModeEtcName::kOkY);
        w.p().stage().fingerUp(1, 160, ModeEtcName::kOkY);
        w.frames(frames);
    }
    // The alert in front: its message, and then its answer.
    std::string answerAlert() {
        auto open = w.p().alerts().open();
        if (open.empty()) return "(none)";
        const std::string message = open.front().message;
        w.p().alerts().answer(open.front().handle, 1);
        // The answer may change the screen, so these frames run before the caller looks at
        // current().
        w.frames(40);
        return message;
    }
    std::string current() { return w.gm().nowView() ? w.gm().nowView()->viewName() : ""; }

    HudWorld w;
};

TEST(EtcName, TheConfirmButtonFollowsTheField) {
    NameWorld n;
    n.open();
    EXPECT_FALSE(n.screen().confirmEnabled());
    n.confirm();
    EXPECT_TRUE(n.w.fake().sent().empty());
    n.type("ab");
    EXPECT_TRUE(n.screen().confirmEnabled());
    n.w.p().textFields().backspace();
    n.w.p().textFields().backspace();
    n.w.frames(2);
    EXPECT_FALSE(n.screen().confirmEnabled());
}

// The limit counts characters and not bytes: ten "あ" take 30 bytes in UTF-8 and pass, while eleven
// "a" take 11 bytes and are refused.
TEST(EtcName, TenCharactersAreCheckedElevenAreRefused) {
    struct Case {
        std::string name;
        bool checked;
    };
    const Case cases[] = {{repeat("あ", 10), true},
                          {repeat("あ", 11), false},
                          {repeat("a", 10), true},
                          {repeat("a", 11), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NameWorld n;
        n.open();
        n.type(c.name);
        // Queued for the refused names as well, where sent() must still be empty.
        n.w.fake().queueReply("NoData");
        n.w.fake().queueReply("UPDATE");
        n.confirm();
        if (c.checked) {
            // The first request finds the name free, the second saves it.
            ASSERT_EQ(n.w.fake().sent().size(), 2u);
            EXPECT_EQ(n.answerAlert(), getTextData(107));
            EXPECT_EQ(n.w.state().MASTERS->name, c.name);
        } else {
            EXPECT_TRUE(n.w.fake().sent().empty());
            EXPECT_EQ(n.answerAlert(), getTextData(108));
            EXPECT_EQ(n.w.state().MASTERS->name, "Tester");
        }
        EXPECT_EQ(n.current(), views::mode_etc);
    }
}

// In the first round the check fails in transport. In the second the check finds the name free and
// the save is answered with an error. Both must leave the local name as it was.
TEST(EtcName, EachFailedRequestLeadsBackToTheMenuWithTheNameKept) {
    for (int failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        NameWorld n;
        n.open();
        n.type("newname");
        if (failing == 0) {
            // The first send and all kMaxResends repeats have to fail, so one more failure is
            // queued than there are resends.
            for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i) n.w.fake().queueFailure();
        } else {
            n.w.fake().queueReply("NoData");
            n.w.fake().queueReply("ERROR: the database refused the request");
        }
        n.confirm(60);
        EXPECT_EQ(n.answerAlert(), getTextData(3));
        EXPECT_EQ(n.current(), views::mode_etc);
        EXPECT_EQ(n.w.state().MASTERS->name, "Tester");
    }
}

// The tests here do not delete their rows, so names that must be free carry a tag from a fresh
// account to keep them apart from earlier runs.
class EtcNameServer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
    }
    std::int64_t account(const std::string& name) {
        const std::int64_t aid = freshAccount();
        live_->db(kMain, "INSERT INTO `masters` (`id`,`name`,`lv`) VALUES (?,?,1)",
                  {Param::ofInteger(aid), Param::ofText(name)});
        return aid;
    }
    // The local name is passed separately and may differ from the stored one, as "me" does from
    // the tagged name. The screen is opened last, when the account, the device and the name are in
    // place.
    std::unique_ptr<NameWorld> world(std::int64_t aid, const std::string& name) {
        auto n = std::make_unique<NameWorld>(live_);
        n->w.state().AID = aid;
        n->w.game().httpClient.setDevice(tableserver::testing::deviceOf(aid));
        n->w.state().MASTERS->name = name;
        n->open();
        return n;
    }
    std::string stored(std::int64_t aid) {
        return live_
            ->value(kMain, "SELECT `name` FROM `masters` WHERE `id`=?", {Param::ofInteger(aid)})
            .value_or("(none)");
    }
    LiveServer* live_ = nullptr;
};

// "a_" and "a%" followed by the tag would both match the existing "ab" name if the check treated
// them as SQL wildcards, so the two must come out as free.
TEST_F(EtcNameServer, TakenNamesAndNamesThatOnlyLookAlike) {
    const std::string tag = shortTag(freshAccount());
    const std::string other = "ab" + tag;
    account(other);
    // The last name is seven special characters plus the last three of the tag, which makes
    // exactly the ten allowed; a shorter tag is used whole.
    struct Case {
        std::string typed;
        bool taken;
    };
    // "_" and "%" match only themselves; separators and quotes travel intact.
    const std::vector<Case> cases = {
        {other, true},
        {"a_" + tag, false},
        {"a%" + tag, false},
        {"&;'\\\"+ " + tag.substr(tag.size() > 3 ? tag.size() - 3 : 0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new account for each case, so a name saved in one does not become the starting name of
        // the next.
        const std::int64_t aid = account("me" + shortTag(freshAccount()));
        auto n = world(aid, "me");
        n->type(c.typed);
        n->confirm(60);
        if (c.taken) {
            EXPECT_EQ(n->answerAlert(), getTextData("name.taken", "ja"));
            // A taken name keeps the player on the screen with the typed text still there to
            // change, while a saved one leads on through its own alert.
            EXPECT_EQ(n->current(), views::mode_etc_name);
            EXPECT_EQ(n->screen().typed(), c.typed);
            EXPECT_EQ(n->screen().form()->y, 0);
        } else {
            EXPECT_EQ(n->answerAlert(), getTextData(107));
            EXPECT_EQ(stored(aid), c.typed);
            EXPECT_EQ(n->w.state().MASTERS->name, c.typed);
        }
    }
}

// The check makes no exception for the player's own row, so typing the current name again counts
// as taken.
TEST_F(EtcNameServer, TheOwnNameIsTaken) {
    const std::string mine = "o" + shortTag(freshAccount());
    const std::int64_t aid = account(mine);
    auto n = world(aid, mine);
    n->type(mine);
    n->confirm(60);
    EXPECT_EQ(n->answerAlert(), getTextData("name.taken", "ja"));
}

// The loopback transport with a step of the other player's before each request is sent.
class RaceTransport : public testing::LoopbackTransport {
  public:
    // The step gets the request's index, from 0, and finishes before the request goes out. The
    // counter advances inside that call, so sent counts just the requests made while beforeSend is
    // set.
    void start(const platform::TransportRequest& request) override {
        if (beforeSend) beforeSend(sent++);
        LoopbackTransport::start(request);
    }

    std::function<void(int)> beforeSend;
    int sent = 0;
};

TEST_F(EtcNameServer, OfTwoPlayersRacingForOneNameTheSecondSaveGetsTheTakenAlert) {
    const std::string wanted = "r" + shortTag(freshAccount());
    const std::int64_t a = account("ra" + shortTag(freshAccount()));
    const std::int64_t b = account("rb" + shortTag(freshAccount()));
    auto n = world(a, "a");
    auto t = std::make_unique<RaceTransport>();
    // Ownership moves to the HTTP client on the next line; the raw pointer stays usable as long as
    // n keeps that transport.
    RaceTransport* race = t.get();
    n->w.p().http().setTransport(std::move(t));
    // B takes the name after A's check found it free, just before A's save.
    race->beforeSend = [&](int i) {
        // Request 0 is the check and request 1 the save, so the write falls after the name was
        // found free.
        if (i == 1)
            live_->db(kMain, "UPDATE `masters` SET `name`=? WHERE `id`=?",
                      {Param::ofText(wanted), Param::ofInteger(b)});
    };
    n->type(wanted);
    n->confirm(60);
    // The refused save is not sent again: one check and one save are all.
    EXPECT_EQ(race->sent, 2);
    EXPECT_EQ(n->answerAlert(), getTextData("name.taken", "ja"));
    EXPECT_EQ(n->current(), views::mode_etc_name);
    EXPECT_EQ(stored(b), wanted);
    EXPECT_EQ(stored(a).substr(0, 2), "ra");
    EXPECT_EQ(n->w.state().MASTERS->name, "a");
}

}  // namespace
}  // namespace game
