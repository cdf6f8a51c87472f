// The title's login chain against the reference server through relays that answer in its
// place: replies of the wrong row, spurious "NoData", too deep nesting. Whatever comes back,
// the player's rows on the server stay as they were and the game plays only its own account.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../core/form_decode.h"
#include "core/device_identity.h"
#include "core/game.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "live_server.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "relay_servers.h"
#include "rules/summon_rules.h"
#include "screens/title/mode_title.h"
#include "screens/title/player_rows_load.h"
#include "screens/title/title_screens.h"
#include "sql_parser.h"
#include "statement_shapes.h"
#include "support/temp_dir.h"
#include "title_device.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::LiveServer;
using testing::RelayServers;
using testsupport::LoopbackRelay;

bool isLoadOf(const std::string& body, const std::string& table) {
    const std::string text = testing::formDecode(body);
    return text.find("findCase@load&table@" + table + "&") != std::string::npos;
}

// One device on its own documents folder, its servers behind the relays.
class Device : public testing::TitleDevice {
  public:
    Device(const Setting& setting, const std::filesystem::path& docs)
        : TitleDevice(setting, docs, "ios") {}

    void enterTitle() {
        g->gm().requestView(views::mode_title);
        ASSERT_TRUE(until([this] { return g->gm().nowView() == &title() && !g->gm().busy(); }));
    }
    bool networkAlert() { return alertText() == getTextData(3); }
    // The ready title, the network alert or the name form: where a login chain ends.
    bool chainEnded() { return title().ready() || !alertText().empty() || formUp(); }
    void typeName(const std::string& name) {
        auto& tf = p->textFields();
        tf.setFocus(title().fields().at(0));
        tf.type(name);
        tf.submit();
        frames(2);
        p->injectTap(160, 250);
        frames(12);
    }
};

constexpr std::int64_t kGold = 1000, kUnitIndex = 3;

class TitleReplies : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
        relays_ = std::make_unique<RelayServers>(*live_);
        ASSERT_TRUE(relays_->listening());
        aid_ = freshAccount();
        uuid_ = platform::secure_random::uuidV4();
        const Param me = Param::ofInteger(aid_);
        live_->db(kMain, "UPDATE `ids` SET `oudid`=? WHERE `id`=?", {Param::ofText(uuid_), me});
        live_->db(
            kMain, "INSERT INTO `masters` (`id`,`name`,`modified`) VALUES (?,?,?)",
            {me, Param::ofText("返" + std::to_string(aid_)), Param::ofInteger(std::time(nullptr))});
        live_->db(kMain,
                  "INSERT INTO `players` (`id`,`gold`,`diamond`,`unit`,`unitindex`,`device`,`ui`,"
                  "`country`,`ver`) VALUES (?,?,20,50,?,1,'ja','JP','1.04')",
                  {me, Param::ofInteger(kGold), Param::ofInteger(kUnitIndex)});
        live_->db(kSub, "INSERT INTO `battles` (`id`,`win`,`winpt`) VALUES (?,2,300)", {me});
        live_->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,1,2,0,0')", {me});
        for (int index = 1; index < kUnitIndex; ++index)
            live_->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,?,13,5)",
                      {me, Param::ofInteger(index)});
        live_->db(kSub, "INSERT INTO `quests` (`mid`,`area`,`data`) VALUES (?,1,'3')", {me});
    }
    void TearDown() override {
        if (!live_) return;
        const std::vector<Param> me = {Param::ofInteger(aid_)};
        for (const char* t : {"masters", "players", "parties"})
            live_->db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live_->db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live_->db(kSub, "DELETE FROM `battles` WHERE `id`=?", me);
        live_->db(kSub, "DELETE FROM `quests` WHERE `mid`=?", me);
        live_->db(kSub, "DELETE FROM `gachaLogs` WHERE `mid`=?", me);
    }

    // A device holding this player's identity, or the given text in its place (none: no file).
    std::unique_ptr<Device> device(std::optional<std::string> identityFile = std::nullopt,
                                   bool useFile = false) {
        dirs_.push_back(std::make_unique<testsupport::TempDir>("title-replies"));
        if (useFile && identityFile) {
            std::ofstream(dirs_.back()->path() / "uuid", std::ios::binary) << *identityFile;
        } else if (!useFile) {
            std::ofstream(dirs_.back()->path() / "uuid", std::ios::binary) << uuid_;
        }
        return std::make_unique<Device>(relays_->setting(), dirs_.back()->path());
    }

    // Every row of the player the title reads, as one text.
    std::string rows() {
        std::string out;
        auto add = [&](tableserver::testing::Server s, const std::string& sql) {
            for (const auto& row : live_->db(s, sql, {Param::ofInteger(aid_)}).rows.values) {
                for (const auto& v : row) out += v.value_or("NULL") + " ";
                out += "\n";
            }
        };
        add(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?");
        add(kMain, "SELECT `name`,`lv`,`leaderno` FROM `masters` WHERE `id`=?");
        add(kMain, "SELECT `gold`,`diamond`,`unit`,`unitindex`,`exp` FROM `players` WHERE `id`=?");
        add(kSub, "SELECT `win`,`winpt` FROM `battles` WHERE `id`=?");
        add(kMain, "SELECT `data1`,`data2` FROM `parties` WHERE `id`=?");
        add(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?");
        add(kSub, "SELECT `area`,`data` FROM `quests` WHERE `mid`=?");
        return out;
    }

    // The game plays this player as the server holds it.
    void expectThePlayer(Device& d) {
        const PlayState& s = d.g->state;
        EXPECT_EQ(s.AID, aid_);
        ASSERT_TRUE(s.PLAYERS);
        EXPECT_EQ(s.PLAYERS->gold, kGold);
        EXPECT_EQ(s.PLAYERS->unitindex, kUnitIndex);
        ASSERT_TRUE(s.MASTERS);
        EXPECT_EQ(s.MASTERS->name, "返" + std::to_string(aid_));
        ASSERT_TRUE(s.BATTLES);
        EXPECT_EQ(s.BATTLES->winpt, 300);
        ASSERT_TRUE(s.PARTY);
        EXPECT_EQ(s.PARTY->party(1)->join(), "0,1,2,0,0");
        EXPECT_EQ(s.UNITS.size(), 2u);
    }

    LiveServer* live_ = nullptr;
    std::unique_ptr<RelayServers> relays_;
    std::int64_t aid_ = 0;
    std::string uuid_;
    std::vector<std::unique_ptr<testsupport::TempDir>> dirs_;
};

// A rule that answers the first load of the table itself, passing the request on or not.
LoopbackRelay::Rule answerFirstLoad(const std::string& table, const std::string& body,
                                    bool forward) {
    return testing::onceFor([table](const std::string& b) { return isLoadOf(b, table); },
                            LoopbackRelay::Fate::answer(200, body, forward));
}

std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(static_cast<std::size_t>(depth), '}');
}

// One wrong reply to one load of the chain. A spurious "NoData" is found out by the creation
// that follows it, which writes only a missing row; a row that is not the one asked for (or
// not whole) ends in the network alert. Either way the rows stay and no other account is
// played.
TEST_F(TitleReplies, AWrongReplyToALoadChangesNoRowAndPlaysNoOtherAccount) {
    const std::string me = std::to_string(aid_);
    const std::string player =
        R"({"id":")" + me +
        R"(","power":"0","timebase":"0","exp":"0","gold":"GOLD","diamond":"20","unit":"50",)"
        R"("unitindex":"3","pt":"0","login":"0","logincount":"0","piece":"0","piecetotal":"0",)"
        R"("device":"1","review":"0","ui":"ja","country":"JP","ver":"1.04"})";
    auto playerWithGold = [&](const std::string& gold) {
        std::string text = player;
        text.replace(text.find("GOLD"), 4, gold);
        return text;
    };
    const struct {
        const char* what;
        const char* table;
        std::string reply;
        bool ready;  // the chain goes on to the ready title; else the network alert
    } cases[] = {
        {"players: NoData", "players", "NoData", true},
        {"battles: NoData", "battles", "NoData", true},
        {"parties: NoData", "parties", "NoData", true},
        {"players: the key alone", "players", R"({"id":")" + me + R"("})", false},
        {"players: another table's row", "players",
         R"({"id":")" + me + R"(","win":"2","winpt":"300"})", false},
        {"players: a number in exponent form", "players", playerWithGold("1e3"), false},
        {"players: another player's row", "players",
         playerWithGold("1000").replace(7, me.size(), "1"), false},
        {"ids: a bare number", "ids", R"({"id":"1"})", false},
        {"ids: another device's account", "ids",
         R"({"id":"1","oudid":"00000000-0000-4000-8000-000000000000","pass":""})", false},
        {"appMasters: 60,000 objects deep", "appMasters",
         R"({"id":"1","server":)" + nestedObjects(60000) + "}", false},
    };
    const std::string before = rows();
    for (const auto& c : cases) {
        // "NoData" may answer a load the server got or one it never saw.
        for (bool forward : c.ready ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            SCOPED_TRACE(std::string(c.what) + (forward ? ", the load sent on" : ""));
            relays_->setRule(answerFirstLoad(c.table, c.reply, forward));
            auto device = this->device();
            Device& d = *device;
            d.enterTitle();
            ASSERT_TRUE(d.until([&] { return d.chainEnded(); }));
            d.frames(30);
            EXPECT_EQ(rows(), before);
            if (c.ready) {
                EXPECT_TRUE(d.title().ready()) << d.alertText();
                expectThePlayer(d);
            } else {
                EXPECT_TRUE(d.networkAlert()) << d.alertText();
                EXPECT_NE(d.g->state.AID, 1);
            }
        }
    }
    relays_->setRule({});
}

// "NoData" for the profile shows the name form; the name typed there renames nothing: the
// profile is made only where none stands, so the title reads the standing one.
TEST_F(TitleReplies, ANameTypedAfterASpuriousNoDataRenamesNoProfile) {
    const std::string before = rows();
    relays_->setRule(answerFirstLoad("masters", "NoData", false));
    auto device = this->device();
    Device& d = *device;
    d.enterTitle();
    ASSERT_TRUE(d.until([&] { return d.formUp(); }));
    d.typeName("改" + std::to_string(aid_ % 100000));
    ASSERT_TRUE(d.until([&] { return d.title().ready(); })) << d.alertText();
    EXPECT_EQ(rows(), before);
    expectThePlayer(d);
    relays_->setRule({});
}

// A registration broken after its profile was made and before the name landed leaves a
// profile without a name: the next title asks for the name again and gives it to that row.
TEST_F(TitleReplies, AProfileLeftWithoutANameGetsTheNameAtTheNextTitle) {
    live_->db(kMain, "UPDATE `masters` SET `name`=NULL WHERE `id`=?", {Param::ofInteger(aid_)});
    auto device = this->device();
    Device& d = *device;
    d.enterTitle();
    ASSERT_TRUE(d.until([&] { return d.formUp(); })) << d.alertText();
    const std::string name = "名" + std::to_string(aid_ % 100000);
    d.typeName(name);
    ASSERT_TRUE(d.until([&] { return d.alertText() == getTextData(107); })) << d.alertText();
    EXPECT_EQ(
        live_->value(kMain, "SELECT `name` FROM `masters` WHERE `id`=?", {Param::ofInteger(aid_)}),
        name);
}

// A players row made by a creation whose values never landed has the serial 0: the title
// gives it the new player's values.
TEST_F(TitleReplies, APlayerRowLeftWithoutItsValuesGetsThemAtTheNextTitle) {
    live_->db(kMain, "UPDATE `players` SET `gold`=0,`unit`=0,`unitindex`=0,`exp`=0 WHERE `id`=?",
              {Param::ofInteger(aid_)});
    auto device = this->device();
    Device& d = *device;
    d.enterTitle();
    ASSERT_TRUE(d.until([&] { return d.title().ready(); })) << d.alertText();
    ASSERT_TRUE(d.g->state.PLAYERS);
    EXPECT_EQ(d.g->state.PLAYERS->unitindex, 1);
    EXPECT_EQ(d.g->state.PLAYERS->unit, 50);
}

// A summon whose payment is answered late while the player goes back to the title: the
// title's resume leaves the chain this start still runs to itself, so its unit is given once
// and nothing fails.
TEST_F(TitleReplies, TheTitleLeavesAChainThisStartStillRunsToItself) {
    auto device = this->device();
    Device& d = *device;
    d.enterTitle();
    ASSERT_TRUE(d.until([&] { return d.title().ready(); })) << d.alertText();
    const PlayState& s = d.g->state;
    UnitRecord unit;
    unit.mid = aid_;
    unit.index = s.PLAYERS->unitindex;
    unit.no = 13;
    unit.lv = summonLevel(1);
    relays_->setRule(testing::onceFor(
        [](const std::string& body) {
            return testing::formDecode(body).find("findCase@save&table@players&") !=
                   std::string::npos;
        },
        LoopbackRelay::Fate::late(std::chrono::milliseconds(2000))));
    d.g->paidChains.run(pullChain(aid_, s.TimeMaster, 1, *s.PLAYERS, {unit}));
    d.frames(5);
    d.enterTitle();
    ASSERT_TRUE(d.until([&] { return d.title().ready() && d.g->paidChains.journaled() == 0; }))
        << d.alertText();
    d.until([] { return false; }, 2500);  // the late reply, and the chain's end after it
    EXPECT_EQ(d.alertText(), "");
    EXPECT_EQ(
        live_->value(kMain, "SELECT COUNT(*) FROM `units` WHERE `mid`=?", {Param::ofInteger(aid_)}),
        std::to_string(kUnitIndex));
    std::size_t inserts = 0;
    for (const auto& seen : relays_->seen())
        if (testing::formDecode(seen.request.body).rfind("sql=INSERT INTO `units`", 0) == 0)
            ++inserts;
    EXPECT_EQ(inserts, 1u);
    relays_->setRule({});
}

// The identity file decides whose account the device plays: only a well-formed identity is
// sent. One missing on a device never used is made anew; one damaged, or gone where the
// device holds an account's journals, is lost, and the player is told so before a new one is
// made (the damaged text kept aside).
TEST_F(TitleReplies, OnlyAWellFormedIdentityIsPlayedAndALostOneIsToldOf) {
    const std::string journal = R"({"chains":[{"id":1,"name":"purchase","steps":[]}]})";
    std::string binary = "\x01\xff\xfe\x00\x7f";
    binary += binary;
    enum class Outcome { Played, Fresh, Lost };
    const struct {
        const char* what;
        std::optional<std::string> file;  // none: no file
        bool journal;
        Outcome outcome;
    } cases[] = {
        {"the identity", uuid_, false, Outcome::Played},
        {"the identity with a line end", uuid_ + "\n", true, Outcome::Played},
        {"no file on a new device", std::nullopt, false, Outcome::Fresh},
        {"an empty file on a new device", "", false, Outcome::Fresh},
        {"no file beside a journal", std::nullopt, true, Outcome::Lost},
        {"an empty file beside a journal", "", true, Outcome::Lost},
        {"a truncated identity", uuid_.substr(0, 13), false, Outcome::Lost},
        {"binary garbage", binary, false, Outcome::Lost},
        {"200 KB", std::string(200 * 1024, 'A'), false, Outcome::Lost},
        {"not hexadecimal", "G" + uuid_.substr(1), false, Outcome::Lost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        relays_->clearSeen();
        auto device = this->device(c.file, true);
        Device& d = *device;
        if (c.journal) d.g->files.dataSaveSys(PaidChainRunner::kJournalKey, journal);
        const std::size_t syncs = d.p->files().syncs();
        d.enterTitle();
        ASSERT_TRUE(d.until([&] { return d.chainEnded(); }));
        if (c.outcome == Outcome::Played) {
            ASSERT_TRUE(d.until([&] { return d.title().ready(); })) << d.alertText();
            EXPECT_EQ(d.g->state.AID, aid_);
            continue;
        }
        if (c.outcome == Outcome::Lost) {
            EXPECT_EQ(d.alertText(), kIdentityLostMessage);
            for (const auto& seen : relays_->seen())
                EXPECT_FALSE(isLoadOf(seen.request.body, "ids")) << "asked before the alert";
            d.p->alerts().answer(1);
        }
        ASSERT_TRUE(d.until([&] { return d.formUp(); })) << d.alertText();
        const std::string made = d.g->files.dataLoadSys("uuid").value_or("");
        EXPECT_TRUE(isDeviceIdentity(made)) << made;
        EXPECT_NE(d.g->state.AID, aid_);
        EXPECT_EQ(live_->value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?",
                               {Param::ofInteger(d.g->state.AID)}),
                  made);
        EXPECT_EQ(d.p->files().syncs(), syncs + 2) << "the identity flushed with its folder";
        if (c.outcome == Outcome::Lost && c.file && !c.file->empty()) {
            EXPECT_EQ(d.g->files.dataLoadSys(kLostIdentityFile).value_or("").substr(0, 13),
                      c.file->substr(0, 13));
        }
        live_->db(kMain, "DELETE FROM `ids` WHERE `id`=?", {Param::ofInteger(d.g->state.AID)});
    }
}

// The login's party row is made only where none stands: listed, and a row standing keeps its
// parties.
TEST_F(TitleReplies, TheNewPartyStatementMakesARowOnlyWhereNoneStands) {
    const tableserver::ShapeList shapes(tableserver::clientStatements());
    tableserver::PermissiveResolver names;
    std::string error;
    const auto compiled = tableserver::compileStatement(newPartyStatement(7), names, error);
    ASSERT_TRUE(compiled) << error;
    EXPECT_TRUE(shapes.find(compiled->shape));

    const std::int64_t fresh = freshAccount();
    // Only the account's own device makes its party.
    EXPECT_NE(live_->sql(kMain, newPartyStatement(fresh), aid_), "null");
    EXPECT_EQ(live_->sql(kMain, newPartyStatement(fresh), fresh), "null");
    EXPECT_NE(live_->sql(kMain, newPartyStatement(aid_), aid_).find("MISS"), std::string::npos);
    EXPECT_EQ(live_->value(kMain, "SELECT `data1` FROM `parties` WHERE `id`=?",
                           {Param::ofInteger(fresh)}),
              kDefaultParty);
    EXPECT_EQ(
        live_->value(kMain, "SELECT `data1` FROM `parties` WHERE `id`=?", {Param::ofInteger(aid_)}),
        "0,1,2,0,0");
    live_->db(kMain, "DELETE FROM `parties` WHERE `id`=?", {Param::ofInteger(fresh)});
}

}  // namespace
}  // namespace game
