// The title's login chain, name form, start checks and account transfer
// against the reference server on a real MariaDB, driven frame by frame.
#include <gtest/gtest.h>

#include "../support/short_tag.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "live_server.h"
#include "live_setting.h"
#include "platform/platform.h"
#include "screens/title/mode_title.h"
#include "screens/title/title_screens.h"
#include "sql_parser.h"
#include "support/temp_dir.h"
#include "title_device.h"

namespace game {
namespace {

using testing_support::shortTag;

using tableserver::Param;
using tableserver::testing::freshAccount;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;

// Plays the title screen as a person would, with taps, typed text and answered alerts, and checks
// the result on the device and in the database. Device wraps one headless game and steps its
// frames while the server answers; TitleLogin hands out devices with separate folders and can
// prepare an account for one. A test prepares rows and files first, then calls enterTitle(), then
// waits for the name form or the ready title before it touches anything. Rows are left in the
// database afterwards, so tests keep apart through fresh accounts and names derived from them.
constexpr const char* kTaken = "既に使われています";

// The settings of the test server, in debug mode when asked.
Setting deviceSetting(LiveServer& live, bool debug) {
    Setting setting = testing::liveSetting(live);
    setting.debug = debug;
    return setting;
}

// One device talking to the test server over real HTTP, its touches going to the screens too.
class Device : public testing::TitleDevice {
  public:
    // The base class passes only frames to the scene manager; the listener added here passes
    // touches as well, so injected taps reach the screens. It captures this, so a Device must stay
    // where it was built.
    Device(LiveServer& live, const std::filesystem::path& docs, const char* device = "ios",
           bool debug = false)
        : TitleDevice(deviceSetting(live, debug), docs, device) {
        p->stage().addRuntimeTouchListener(
            [this](const platform::TouchEvent& e) { return g->gm().touch(e); });
    }

    // Being the current view is not enough: while the scene manager is busy the change to the
    // title is still going on.
    bool onTitle() { return g->gm().nowView() == &title() && !g->gm().busy(); }
    // A title entry already under way (an alert's way back) is not asked twice:
    // a second entry would end the first visit under the test's taps.
    void enterTitle() {
        if (!g->gm().busy() && !g->gm().queuedView()) g->gm().requestView(views::mode_title);
        // ASSERT_TRUE leaves only this helper. A caller goes on with its next line, though the
        // test is already marked as failed.
        ASSERT_TRUE(until([this] { return onTitle() && !g->gm().queuedView(); }));
    }
    bool alertUp() { return !p->alerts().open().empty(); }
    // The open alert's message as drawn, one text per line (how the alert wrapped it).
    std::vector<std::string> alertLines() {
        // Walks the display tree from the stage root and takes the laid-out lines of the first
        // text object whose whole text equals the alert's message. The result is empty when no
        // such text is drawn.
        const std::string message = alertText();
        std::vector<std::string> lines;
        const std::function<void(const platform::DisplayObject&)> walk = [&](const auto& o) {
            if (o.kind() == platform::DisplayKind::Text &&
                static_cast<const platform::Text&>(o).text() == message && lines.empty())
                for (const auto& l : static_cast<const platform::Text&>(o).layout().lines)
                    lines.push_back(l.text);
            if (o.kind() == platform::DisplayKind::Group)
                for (const auto& c : static_cast<const platform::Group&>(o).children()) walk(*c);
        };
        walk(*p->stage().root());
        return lines;
    }
    // The three frames let the effects of the answer run before the caller looks at the screen.
    void answer(int button) {
        p->alerts().answer(button);
        frames(3);
    }
    bool ready() { return title().ready(); }
    void typeInto(std::size_t field, const std::string& text) {
        auto& tf = p->textFields();
        // The form may still hold the text of an earlier try, so the field is emptied one
        // backspace at a time before typing. Without that, a second name would be appended to the
        // first.
        tf.setFocus(title().fields().at(field));
        while (!tf.text(title().fields().at(field)).empty()) tf.backspace();
        tf.type(text);
        tf.submit();
        frames(2);
    }
    // The ready title opens the news page on a device: close it, then tap.
    void tapReadyTitle() {
        // Waits for the page first, because a tap sent before it opens would not close it. The
        // check after the first tap makes sure that the second one lands on the title and not on
        // the page.
        ASSERT_TRUE(until([this] { return !p->webViews().open().empty(); }));
        tap(300, 20);
        frames(10);
        ASSERT_TRUE(p->webViews().open().empty());
        tap(160, 240);
    }
    void tap(double x, double y) {
        p->injectTap(x, y);
        frames(12);
    }
    // Taps the image of that file in the message layer once it is shown (a
    // window asked for while another closes waits for it).
    bool tapImage(const std::string& path) {
        // Searches the message layer again on each frame until the image appears. If several
        // images have that path, the last one in child order is taken, since each match replaces
        // the one before.
        std::shared_ptr<platform::Image> found;
        std::function<void(const platform::Group&)> walk = [&](const platform::Group& gr) {
            for (const auto& c : gr.children()) {
                if (auto img = std::dynamic_pointer_cast<platform::Image>(c);
                    img && img->path() == path)
                    found = img;
                if (auto sub = std::dynamic_pointer_cast<platform::Group>(c)) walk(*sub);
            }
        };
        if (!until([&] {
                walk(*g->gm().front_message());
                return found != nullptr;
            })) {
            ADD_FAILURE() << "no " << path << " in the message layer";
            return false;
        }
        frames(20);  // the window pops in
        // Measured only after the pop-in frames, because the tap goes to the centre of these
        // bounds: an image from x 100 to 140 is tapped at x 120.
        const auto b = found->stageBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        frames(30);
        return true;
    }
    // A missing file reads as empty text, the same as an empty file.
    std::string uuidFile() { return g->files.dataLoadSys("uuid").value_or(""); }
};

class TitleLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        live_ = LiveServer::get(reason);
        // A skip in SetUp() keeps the test body from running, so the bodies use live_ without a
        // check.
        if (!live_) GTEST_SKIP() << "database not running: " << reason;
    }
    // Each device gets its own folder, so two devices in one test have separate identities. The
    // fixture keeps the folders, so they outlive the devices that the test body holds.
    std::unique_ptr<Device> device(const char* kind = "ios", bool debug = false) {
        dirs_.push_back(std::make_unique<testsupport::TempDir>("title"));
        return std::make_unique<Device>(*live_, dirs_.back()->path(), kind, debug);
    }
    std::optional<std::string> value(tableserver::testing::Server s, const std::string& sql,
                                     std::int64_t id) {
        return live_->value(s, sql, {Param::ofText(std::to_string(id))});
    }
    // An account bound to the device's identity, with a profile and player row.
    std::int64_t registered(Device& d, int unitindex, const std::string& ver = "1.04") {
        // Writes one new UUID both to the device's file and to the account's oudid, which is how
        // the login finds the account. Call it before enterTitle(), or the device has already made
        // an identity of its own. The unitindex matters: with 1 the title skips units, parties and
        // books, with 4 it loads them.
        const std::int64_t id = freshAccount();
        const std::string uuid = platform::secure_random::uuidV4();
        d.g->files.dataSaveSys("uuid", uuid);
        const auto aid = Param::ofText(std::to_string(id));
        live_->db(kMain, "UPDATE `ids` SET `oudid`=? WHERE `id`=?", {Param::ofText(uuid), aid});
        // modified is the current time, so the profile counts as recent; a test that wants it
        // refreshed sets it back itself.
        live_->db(kMain, "INSERT INTO `masters` (`id`,`name`,`modified`) VALUES (?,?,?)",
                  {aid, Param::ofText("p" + std::to_string(id)),
                   Param::ofText(std::to_string(std::time(nullptr)))});
        live_->db(kMain,
                  "INSERT INTO `players` (`id`,`unitindex`,`unit`,`device`,`ui`,`country`,`ver`) "
                  "VALUES (?,?,50,1,'ja','JP',?)",
                  {aid, Param::ofText(std::to_string(unitindex)), Param::ofText(ver)});
        return id;
    }
    LiveServer* live_ = nullptr;
    std::vector<std::unique_ptr<testsupport::TempDir>> dirs_;
};

TEST_F(TitleLogin, ANewDeviceWaitsForTheClockGetsAnAccountRegistersAndCreatesItsRows) {
    auto d = device();
    // The constructor already set the clock, so it is put back to 0 before the title is entered.
    d->g->state.TimeMaster = 0;
    d->enterTitle();
    // The 90 frames give a request sent too early time to show up as an account number.
    d->frames(90);
    EXPECT_EQ(d->g->state.AID, 0) << "nothing is asked before the clock";
    EXPECT_TRUE(d->g->gm().nowLoadingGroup().shown());
    d->g->state.TimeMaster = static_cast<std::int64_t>(std::time(nullptr));
    ASSERT_TRUE(d->until([&] { return d->formUp(); }));
    const std::int64_t aid = d->g->state.AID;
    ASSERT_GT(aid, 0);
    // A UUID in text form has 36 characters: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(d->uuidFile().size(), 36u);
    EXPECT_EQ(value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", aid), d->uuidFile());

    // The remainder has at most 8 digits, so with the leading character the name is at most 9
    // long, below the 11 that another test sees refused.
    const std::string name = "名" + std::to_string(aid % 100000000);
    d->typeInto(0, name);
    d->tap(160, 250);
    ASSERT_TRUE(d->until([&] { return d->alertUp(); }));
    EXPECT_EQ(d->alertText(), getTextData(107));
    // Read while the alert is still open, so both files must be written before the player answers
    // it.
    EXPECT_EQ(d->g->files.dataLoadSys("loadfilesTime"), "0");
    EXPECT_EQ(d->g->files.dataLoadSys("lock"), "{}");
    d->answer(1);
    ASSERT_TRUE(d->until([&] { return d->ready(); })) << d->alertText();
    const auto& s = d->g->state;
    EXPECT_EQ(s.MASTERS->name, name);
    EXPECT_EQ(s.MASTERS->leaderno, 13);
    EXPECT_EQ(s.PLAYERS->unitindex, 1);
    EXPECT_EQ(s.PLAYERS->unit, 50);
    EXPECT_TRUE(s.BATTLES.has_value());
    EXPECT_EQ(s.QUESTS.count("1"), 1u);
    // The new player's unitindex is 1, so neither units nor a party are loaded.
    EXPECT_TRUE(s.UNITS.empty());
    EXPECT_FALSE(s.PARTY.has_value());
    EXPECT_TRUE(s.STAGE_MASTERS.has_value());
    EXPECT_EQ(value(kMain, "SELECT `ver` FROM `players` WHERE `id`=?", aid), "1.04");
}

TEST_F(TitleLogin, AReturningPlayerLoadsUnitsPartiesAndBooksAndSyncsTheDevice) {
    auto d = device();
    // The old version 1.00 gives the device sync something to change; with the default 1.04 the
    // check at the end would prove nothing.
    const std::int64_t aid = registered(*d, 4, "1.00");
    const auto p = Param::ofText(std::to_string(aid));
    // The units get the indexes 1 to 3 and the numbers 11 to 13, which fits a unitindex of 4 as
    // the next free index.
    for (int i = 1; i <= 3; ++i)
        live_->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,?,?,12)",
                  {p, Param::ofText(std::to_string(i)), Param::ofText(std::to_string(i + 10))});
    live_->db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,2,1,3,0')", {p});
    live_->db(kSub, "INSERT INTO `books` (`mid`,`no`) VALUES (?,11)", {p});
    // An hour-old profile is refreshed.
    live_->db(kMain, "UPDATE `masters` SET `modified`=? WHERE `id`=?",
              {Param::ofText(std::to_string(std::time(nullptr) - 3600)), p});
    d->enterTitle();
    ASSERT_TRUE(d->until([&] { return d->ready(); })) << d->alertText();
    const auto& s = d->g->state;
    EXPECT_EQ(s.AID, aid);
    EXPECT_EQ(s.UNITS.size(), 3u);
    EXPECT_EQ(s.UNITS.at("2").lv, 12);
    ASSERT_TRUE(s.PARTY.has_value());
    // Slots count from 1: in 0,2,1,3,0 the third entry is 1.
    EXPECT_EQ(s.PARTY->party(1)->slot(3), "1");
    EXPECT_EQ(s.BOOKS.count("11"), 1u);
    // The title can be ready before the device sync has been stored, so some frames pass before
    // the rows are read.
    d->frames(30);
    EXPECT_EQ(value(kMain, "SELECT `ver` FROM `players` WHERE `id`=?", aid), "1.04");
    // The row was set 3600 seconds back, so a value within 5 seconds of the game's clock can only
    // come from the refresh.
    EXPECT_GE(std::stoll(*value(kMain, "SELECT `modified` FROM `masters` WHERE `id`=?", aid)),
              d->g->state.TimeMaster - 5);
}

TEST_F(TitleLogin, APlayerWhoNeverGotAUnitSkipsUnitsPartiesAndBooks) {
    auto d = device();
    const std::int64_t aid = registered(*d, 1);
    // This row is bait: the server does hold a unit, so an empty UNITS shows that the load was
    // skipped and not that it found nothing.
    live_->db(kMain, "INSERT INTO `units` (`mid`,`index`,`no`,`lv`) VALUES (?,1,1,1)",
              {Param::ofText(std::to_string(aid))});
    d->enterTitle();
    ASSERT_TRUE(d->until([&] { return d->ready(); })) << d->alertText();
    EXPECT_TRUE(d->g->state.UNITS.empty());
    EXPECT_FALSE(d->g->state.PARTY.has_value());
    EXPECT_TRUE(d->g->state.BOOKS.empty());
}

TEST_F(TitleLogin, NamesTooLongOrTakenKeepTheFormAndTwoDevicesRacingGetOneName) {
    auto a = device();
    auto b = device();
    a->enterTitle();
    b->enterTitle();
    ASSERT_TRUE(a->until([&] { return a->formUp(); }));
    ASSERT_TRUE(b->until([&] { return b->formUp(); }));

    a->typeInto(0, "あいうえおかきくけこさ");  // 11 characters
    a->tap(160, 250);
    ASSERT_TRUE(a->until([&] { return a->alertUp(); }));
    // Text 108 is the refusal for length. The form stays up and the loading sign is gone, so the
    // player can type again at once.
    EXPECT_EQ(a->alertText(), getTextData(108));
    a->answer(1);
    EXPECT_TRUE(a->formUp());
    EXPECT_FALSE(a->g->gm().nowLoadingGroup().shown());

    // The prefixes t and r keep the taken name and the raced name apart, even if the two tags were
    // alike.
    const std::string taken = "t" + shortTag(a->g->state.AID);
    live_->db(kMain, "INSERT INTO `masters` (`id`,`name`) VALUES (?,?)",
              {Param::ofText(std::to_string(freshAccount())), Param::ofText(taken)});
    a->typeInto(0, taken);
    a->tap(160, 250);
    ASSERT_TRUE(a->until([&] { return a->alertUp(); }));
    EXPECT_EQ(a->alertText(), kTaken);
    a->answer(1);
    EXPECT_TRUE(a->formUp());
    EXPECT_DOUBLE_EQ(a->title().frontGroup()->x, 0);

    // Both ask for one free name in the same frame.
    const std::string race = "r" + shortTag(b->g->state.AID);
    a->typeInto(0, race);
    b->typeInto(0, race);
    // The taps are injected directly because tap() would also step 12 frames of the first device
    // and give it a head start.
    a->p->injectTap(160, 250);
    b->p->injectTap(160, 250);
    // Both games advance by one frame per round. The bound of 2000 rounds ends the loop if an
    // alert never comes, and the comparison below then fails.
    for (int i = 0; i < 2000 && !(a->alertUp() && b->alertUp()); ++i) {
        a->p->stepFrame();
        b->p->stepFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Either device may win, so the two messages are compared without order: one success and one
    // refusal.
    const std::multiset<std::string> answers{a->alertText(), b->alertText()};
    EXPECT_EQ(answers, (std::multiset<std::string>{getTextData(107), kTaken}));
    // The count shows that the loser left no second row behind, which the messages alone would not
    // reveal.
    EXPECT_EQ(
        live_->value(kMain, "SELECT count(*) FROM `masters` WHERE `name`=?", {Param::ofText(race)}),
        "1");
}

TEST_F(TitleLogin, StartChecksStopForAnUpdateAndForMaintenance) {
    auto d = device();
    registered(*d, 1);
    // The application row is shared by the tests running beside this one:
    // the loaded copy gets the values.
    auto setApp = [&](const char* column, const char* v) {
        d->g->state.APPMASTERS->columns[column] = v;
    };
    d->enterTitle();
    ASSERT_TRUE(d->until([&] { return d->ready(); }));
    // The game's version is 1.04, so 1.1 asks for an update. The maintenance switch is set as
    // well, so the alert shown tells which check runs first.
    setApp("veriOS", "1.1");
    setApp("urliOS", "https://store.test/app");
    setApp("openiOS", "0");
    d->tapReadyTitle();
    ASSERT_TRUE(d->until([&] { return d->alertUp(); }));
    EXPECT_EQ(d->alertText(), getTextData(69)) << "the update comes before maintenance";
    d->answer(1);
    EXPECT_EQ(d->p->browser().opened(), std::vector<std::string>{"https://store.test/app"});
    // The loading sign stays up after the store page opens, so the game does not go on with the
    // old version.
    EXPECT_TRUE(d->g->gm().nowLoadingGroup().shown());

    d->enterTitle();
    ASSERT_TRUE(d->until([&] { return d->ready(); }));
    // Equal to 1.04 as a number, although longer as text. A comparison by text, or by parts as 40
    // against 4, would ask for an update here and hide the maintenance alert.
    setApp("veriOS", "1.040");
    setApp("openiOS", "0");
    d->tapReadyTitle();
    ASSERT_TRUE(d->until([&] { return d->alertUp(); }));
    EXPECT_EQ(d->alertText(), "サーバーメンテナンス中です\n今しばらくお待ち下さい");
    d->answer(1);
    EXPECT_EQ(d->g->gm().lastAsked()->view, views::mode_title);
}

TEST_F(TitleLogin, ASuspendedBattleIsResumedOrDiscarded) {
    // Each round uses a new device and a new account, because the discard empties the record that
    // the resume needs.
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "discard");
        auto d = device();
        const std::int64_t aid = registered(*d, 3);
        // battleenemy is stored empty, which is why the resume must leave enemyUnits out of what
        // it posts.
        live_->db(
            kSubex, "INSERT INTO `breaks` (`id`,`data`,`battleenemy`,`map`) VALUES (?,?,'',?)",
            {Param::ofText(std::to_string(aid)),
             Param::ofText(R"({"questtype":"normal","area":1,"stage":2,"helper":0,"turn":4})"),
             Param::ofText("12n34")});
        d->enterTitle();
        ASSERT_TRUE(d->until([&] { return d->ready(); }));
        d->tapReadyTitle();
        ASSERT_TRUE(d->until([&] { return d->g->ui.Message; })) << d->alertText();
        if (resume) {
            ASSERT_TRUE(d->tapImage("image/ui/button_yes.png"));
            const auto& asked = d->g->gm().lastAsked();
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->view, views::mode_game);
            EXPECT_EQ(asked->post["area"], 1);
            EXPECT_EQ(asked->post["stage"], 2);
            EXPECT_EQ(asked->post["breaksData"]["turn"], 4);
            EXPECT_EQ(asked->post["breaksMap"], "12n34");
            EXPECT_FALSE(asked->post.contains("enemyUnits"));
        } else {
            ASSERT_TRUE(d->tapImage("image/ui/button_no.png"));
            // The first no is not final: a second window asks again, and its yes discards the
            // battle.
            ASSERT_TRUE(d->tapImage("image/ui/button_yes.png"));
            // enterTitle() left the title as the last view asked for, so another view here is the
            // one chosen after the discard. The record is read straight afterwards and must be
            // empty by then.
            ASSERT_TRUE(
                d->until([&] { return d->g->gm().lastAsked()->view != views::mode_title; }));
            EXPECT_EQ(d->g->gm().lastAsked()->view, views::mode_home);
            EXPECT_EQ(value(kSubex, "SELECT `data` FROM `breaks` WHERE `id`=?", aid), "");
        }
    }
}

TEST_F(TitleLogin, TheRedownloadEmptiesTheBookkeepingAndEntersTheTitleAgain) {
    auto d = device();
    registered(*d, 1);
    d->enterTitle();
    ASSERT_TRUE(d->until([&] { return d->ready(); }));
    ASSERT_TRUE(d->until([&] { return !d->p->webViews().open().empty(); }));
    d->tap(300, 20);
    // Written only once the title is ready, so the login cannot overwrite these marks before the
    // redownload is asked for.
    d->g->files.dataSaveSys("loadfilesTime", "777");
    d->g->files.dataSaveSys("loadfilesCheck2", R"({"1": 5})");
    d->tap(290, 460);
    ASSERT_TRUE(d->tapImage("image/ui/button_yes.png"));
    // The title was ready before the tap, so a title that is not ready shows that a new visit has
    // begun.
    ASSERT_TRUE(d->until([&] { return d->g->gm().nowView() == &d->title() && !d->ready(); }));
    EXPECT_EQ(d->g->files.dataLoadSys("loadfilesCheck2"), "");
    // Checked only for being different, because the new visit may already have written a value of
    // its own.
    EXPECT_NE(d->g->files.dataLoadSys("loadfilesTime"), "777");
}

TEST_F(TitleLogin, TheSimulatorsTestNameIsUsedOnlyWithTheDebugSetting) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "plain");
        auto d = device("simulator", debug);
        // Set before the title is entered, and unique for each round, so the debug registration
        // does not meet a name already taken.
        d->g->setting.testID = "d" + shortTag(freshAccount());
        d->enterTitle();
        ASSERT_TRUE(d->until([&] { return d->formUp(); }));
        d->tap(160, 250);  // the field is empty
        // The plain round expects no alert and waits out the whole limit, so it is 1.5 seconds
        // here and not the usual 15.
        const bool asked = d->until([&] { return d->alertUp(); }, 1500);
        EXPECT_EQ(asked, debug);
        if (debug) {
            EXPECT_EQ(d->alertText(), getTextData(107));
            d->answer(1);
            ASSERT_TRUE(d->until([&] { return d->ready(); }));
            // Tests for a prefix: rfind() from position 0 can match only at the start, so the name
            // may carry more text after the testID.
            EXPECT_EQ(d->g->state.MASTERS->name.rfind(d->g->setting.testID, 0), 0u);
        } else {
            EXPECT_TRUE(d->formUp());
        }
    }
}

TEST_F(TitleLogin, ATransferNeedsTheRightPasswordAndIsLockedAfterWrongOnes) {
    const std::int64_t account = freshAccount();
    const auto id = Param::ofText(std::to_string(account));
    // One account per device: the old device's identity is the account's own.
    const std::string oldDevice = "OLD-DEVICE-" + std::to_string(account);
    live_->db(kMain, "UPDATE `ids` SET `oudid`=?, `pass`='24680' WHERE `id`=?",
              {Param::ofText(oldDevice), id});
    // One full try from the title to the alert, which is left open for the caller to read and
    // answer. Each try enters the title again, so the form of the one before does not matter.
    auto attempt = [&](Device& d, const std::string& number, const std::string& pass) {
        d.enterTitle();
        ASSERT_TRUE(d.until([&] { return d.formUp(); }));
        // The last attempt's warning has closed.
        ASSERT_TRUE(d.until([&] { return d.g->gm().front_message()->numChildren() == 0; }));
        d.tap(30, 460);
        ASSERT_TRUE(d.tapImage("image/ui/button_yes.png"));
        // The transfer form has two fields, the number and the password, where the name form uses
        // only the first. The count shows that the right form is up before anything is typed.
        ASSERT_EQ(d.title().fields().size(), 2u);
        d.typeInto(0, number);
        d.typeInto(1, pass);
        d.tap(160, 330);
        ASSERT_TRUE(d.until([&] { return d.alertUp(); }));
    };
    auto d = device();
    // The identity is read only after the name form is up, since by then the device has made one;
    // earlier the file could still be missing.
    const std::string before = [&] {
        d->enterTitle();
        d->until([&] { return d->formUp(); });
        return d->uuidFile();
    }();

    // The account and password are right except for the added letter, so the refusal can only
    // concern the form of the number.
    attempt(*d, std::to_string(account) + "x", "24680");
    EXPECT_EQ(d->alertText(), "プレイヤーIDは数字で入力して下さい");
    d->answer(1);
    EXPECT_EQ(d->title().fields().size(), 2u) << "the form stays for the number";

    attempt(*d, std::to_string(account), "13579");
    EXPECT_EQ(d->alertText(), "プレイヤーIDまたは\nパスワードが違います");
    // Broken where it reads well: no line of the alert holds a lone character.
    const auto lines = d->alertLines();
    // The message has one line break of its own, so more than two lines would mean that the alert
    // wrapped it further.
    EXPECT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_GT(utf8len(line), 1u) << line;
    d->answer(1);
    // A refused transfer changes neither side: the device keeps its identity and the account stays
    // with the old device.
    EXPECT_EQ(d->uuidFile(), before);
    EXPECT_EQ(value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", account), oldDevice);

    attempt(*d, std::to_string(account), "24680");
    EXPECT_EQ(d->alertText(), "データ引継ぎが完了しました");
    d->answer(1);
    // The device gets a new identity and the account is bound to it, so the old device's no longer
    // matches. The password is emptied, so it works for one transfer only.
    EXPECT_NE(d->uuidFile(), before);
    EXPECT_EQ(value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", account), d->uuidFile());
    EXPECT_EQ(value(kMain, "SELECT `pass` FROM `ids` WHERE `id`=?", account), "");

    // Another account: five wrong tries, then even the right one waits.
    const std::int64_t other = freshAccount();
    const std::string otherDevice = "OLD-2-" + std::to_string(other);
    live_->db(kMain, "UPDATE `ids` SET `oudid`=?, `pass`='11111' WHERE `id`=?",
              {Param::ofText(otherDevice), Param::ofText(std::to_string(other))});
    // A new device and a new account, so the wrong password tried above counts towards neither.
    auto e = device();
    for (int i = 0; i < 5; ++i) {
        attempt(*e, std::to_string(other), "99999");
        EXPECT_EQ(e->alertText(), "プレイヤーIDまたは\nパスワードが違います");
        e->answer(1);
    }
    // The sixth try has the right password and is still refused. The account staying with its old
    // device shows that the lock holds on the server and not just in the message.
    attempt(*e, std::to_string(other), "11111");
    EXPECT_NE(e->alertText().find("しばらく"), std::string::npos) << e->alertText();
    e->answer(1);
    EXPECT_EQ(value(kMain, "SELECT `oudid` FROM `ids` WHERE `id`=?", other), otherDevice);
}

}  // namespace
}  // namespace game
