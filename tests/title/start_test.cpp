/*
 * Plays the opening of a new player headlessly against scripted server replies, after checking the
 * starter table and the carousel on their own. OpeningRun drives a run in a fixed order: toChoice
 * ends the first scene, ask taps the front figure to open the question, a tap answers it, and
 * answer feeds one reply to each request as it is sent. A list of replies must therefore follow
 * the order in which the screen asks, since a reply is matched to its request by position alone.
 * Tests then compare the log of sent requests, the player state and the next view asked for.
 */
#include "screens/title/mode_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../rules/rules_world.h"
#include "core/story_player.h"
#include "core/view_names.h"
#include "rules/chara_data.h"
#include "screens/title/chara_carousel.h"
#include "screens/title/starter_grant.h"

namespace game {
namespace {

using testing::kAid;
using testing::RulesWorld;

// The reply to a parties load. data1 lists five slots by unit index with 0 for an empty one, so
// "0,2,1,3,0" puts the pick (unit 1) in the middle between its companions 2 and 3.
constexpr const char* kPartyRow = R"({"id":"5","data1":"0,2,1,3,0","data2":"","data3":""})";
// The reply to the units reload after pick 4. It has to agree with starterUnits(4), which is 4 at
// level 5, then 15 and 13 at level 10, because the leader is worked out from the reloaded units.
constexpr const char* kStarterRows =
    R"([{"id":"1","mid":"5","index":"1","no":"4","lv":"5","exp":"0","limit":"0"},
        {"id":"2","mid":"5","index":"2","no":"15","lv":"10","exp":"0","limit":"0"},
        {"id":"3","mid":"5","index":"3","no":"13","lv":"10","exp":"0","limit":"0"}])";

// The second unit is 15 for these four picks, while the third depends on the pick: 1 and 7 bring
// 17, 10 and 4 bring 13.
TEST(StarterUnits, EachPickComesWithItsCompanionsAtTheirLevels) {
    const struct { std::int64_t pick, third; } cases[] = {{1, 17}, {10, 13}, {7, 17}, {4, 13}};
    for (const auto& c : cases) {
        const auto units = starterUnits(c.pick);
        ASSERT_EQ(units.size(), 3u);
        const std::int64_t no[] = {c.pick, 15, c.third}, lv[] = {5, 10, 10};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(units[i].no, no[i]) << c.pick << " unit " << i + 1;
            EXPECT_EQ(units[i].lv, lv[i]) << c.pick << " unit " << i + 1;
            EXPECT_EQ(units[i].exp, 0);
            EXPECT_EQ(units[i].limit, 0);
        }
    }
}

// Four figures 260 points tall on a carousel of a plain test screen.
class Carousel : public ::testing::Test {
  protected:
    // Figures are added in the order of kStarters before start(), so chara[i] is figure i + 1. The
    // rectangle gives a figure its height of 260, from which the expected y values follow.
    Carousel() {
        auto chara = w.f.gm().camera()->newGroup();
        auto name = w.f.gm().camera()->newGroup();
        carousel = std::make_shared<CharaCarousel>(w.view, chara, name);
        for (std::int64_t no : ModeStart::kStarters)
            carousel->addFigure(no).group->newRect(0, 0, 200, 260);
        carousel->start();
    }
    // Declared before the carousel so that it is destroyed after it; the carousel works on groups
    // that belong to this world.
    RulesWorld w;
    std::shared_ptr<CharaCarousel> carousel;
};

// The feet stand on an ellipse around (160, 300) with radii 120 and 60, and g.y is the middle of
// the figure. The scale grows by 0.0015 for each point the feet are further down.
TEST_F(Carousel, FiguresStandOnTheEllipseScaledByHeightAndDrawnNearestLast) {
    // Front row: the feet are at 360, the scale is 360 x 0.0015 + 0.0875 = 0.6275, and y is 360 -
    // 260 x 0.6275 / 2 = 278.425. At -45 degrees the feet are at 342.4264, and 0.602 is what the
    // same sum gives for 343, the next whole point.
    const struct {
        double degBase;
        int figure;
        double x, y, scale;
    } cases[] = {
        {0, 1, 160, 278.425, 0.6275},  // front
        {0, 2, 40, 230.125, 0.5375},   // left
        {0, 3, 160, 181.825, 0.4475},  // back
        {0, 4, 280, 230.125, 0.5375},  // right
        {-45, 1, 244.8528, 264.1664, 0.602},
        {-90, 2, 160, 278.425, 0.6275},  // one turn on: the left figure in front
        {-90, 1, 280, 230.125, 0.5375},
    };
    for (const auto& c : cases) {
        // Setting the angle and calling rotateFunc by hand lays the figures out at once, without
        // running a turn.
        carousel->degBase = c.degBase;
        carousel->rotateFunc();
        const auto& g = *carousel->chara[c.figure - 1].group;
        EXPECT_NEAR(g.x, c.x, 1e-3) << c.degBase << " figure " << c.figure;
        EXPECT_NEAR(g.y, c.y, 1e-3) << c.degBase << " figure " << c.figure;
        EXPECT_NEAR(g.xScale, c.scale, 1e-9) << c.degBase << " figure " << c.figure;
        EXPECT_EQ(g.yScale, g.xScale);
    }
    // The last case left the carousel at -90, so it goes back to 0 before the drawing order is
    // read with figure 1 in front.
    carousel->degBase = 0;
    carousel->rotateFunc();
    auto* parent = carousel->chara[0].group->parent();
    // Indexes in a parent count from 1 and later children are drawn over earlier ones: the front
    // figure is last and the back figure, chara[2], is first.
    EXPECT_EQ(carousel->chara[0].group->indexInParent(), parent->numChildren());
    EXPECT_EQ(carousel->chara[2].group->indexInParent(), 1);
}

TEST_F(Carousel, ThePlateNamesTheFrontCharacterOnceItChanged) {
    EXPECT_EQ(carousel->name, lookupCharaData(1).name);
    // Going back from figure 1 wraps round to 4. The front index changes in the call itself, while
    // the angle and the name plate are read after the turn has run out.
    carousel->turnToPrevious();
    EXPECT_EQ(carousel->frontNoIndex, 4);
    EXPECT_EQ(carousel->frontNo, 4);
    w.settle(60);
    // One step back adds 90 degrees; one step on takes 90 away.
    EXPECT_EQ(carousel->degBase, 90);
    EXPECT_EQ(carousel->name, lookupCharaData(4).name);
    EXPECT_NEAR(carousel->chara[3].group->x, 160, 1e-9);
}

// The rows the server holds once the starters of the pick stand.
std::string starterRows(std::int64_t pick) {
    // Ids and indexes both count from 1, as for an account that held no units. Pick 1 gives the
    // numbers 1, 15 and 17 at levels 5, 10 and 10.
    std::string out = "[";
    std::int64_t index = 1;
    for (const UnitRecord& u : starterUnits(pick)) {
        if (index > 1) out += ",";
        out += R"({"id":")" + std::to_string(index) + R"(","mid":"5","index":")" +
               std::to_string(index) + R"(","no":")" + std::to_string(u.no) + R"(","lv":")" +
               std::to_string(u.lv) + R"(","exp":"0","limit":"0"})";
        ++index;
    }
    return out + "]";
}

// The opening of a new player (unitindex 1, no units) over the scripted server.
struct OpeningRun {
    OpeningRun() {
        w.f.game().registerView<ModeStart>(views::mode_start);
        // A recording view stands in for the battle, so a run can go as far as the switch without
        // starting a real one.
        w.f.game().registerView("mode_game", [this](Game& g) {
            return std::make_unique<testing::RecordingView>(g, w.f.log);
        });
        w.player().unitindex = 1;
        w.state().UNITS.clear();
        // With no books held, the three starters are new numbers, which is why the runs expect an
        // insert into books.
        w.state().BOOKS.clear();
    }
    void enter() {
        w.f.switchTo(views::mode_start);
        // The cast holds because the constructor registered ModeStart under this very name.
        start = static_cast<ModeStart*>(w.f.game().view(views::mode_start));
    }

    // Finds the running scene through the display tree: its group carries a weak pointer to it.
    // The result is null both when there is no group and when the scene behind it is gone.
    std::shared_ptr<AdvScene> scene() {
        auto g = testing::findNamed(w.f.gm().front_adv(), "advScene");
        if (!g) return nullptr;
        auto* weak = g->attachedAs<std::weak_ptr<AdvScene>>("scene");
        return weak ? weak->lock() : nullptr;
    }
    // Waits for the scene, then ends it as a confirmed skip would.
    bool endScene() {
        // Gives the scene up to 120 steps to appear. The false result lets the caller say which of
        // the two scenes was missing.
        for (int i = 0; i < 120 && !scene(); ++i) w.settle(1);
        auto s = scene();
        if (!s) return false;
        w.settle(40);
        s->endScene();
        w.settle(40);
        return true;
    }
    // Enters the screen unless the test already did, which it does when it wants to look at the
    // time before the first scene.
    void toChoice() {
        if (!start) enter();
        ASSERT_TRUE(endScene()) << "no first scene";
        ASSERT_TRUE(start->carousel());
        w.settle(5);
    }
    // Opens the question for the front figure.
    std::string ask() {
        w.f.p().injectTap(160, 430);
        w.settle(10);
        return w.message();
    }
    // Answers each request once it is sent.
    void answer(const std::vector<std::string>& replies) {
        // A reply needs a request to go to, so this waits up to 30 steps for one to be pending.
        // The steps after the reply let the screen send its next request. A reply nobody asks for
        // fails here; a request beyond the list shows up in the caller's count.
        for (const auto& r : replies) {
            for (int i = 0; i < 30 && w.f.http().pending() == 0; ++i) w.settle(1);
            ASSERT_GT(w.f.http().pending(), 0u) << "nothing asked for " << r;
            w.reply(r);
            w.settle(3);
        }
    }
    // Down, move and up come in separate steps with the same finger, so the screen sees a drag of
    // toX - fromX and not a tap.
    void swipe(double fromX, double toX) {
        w.f.p().injectFingerDown(1, fromX, 150);
        w.settle(1);
        w.f.p().injectFingerMove(1, toX, 150);
        w.settle(1);
        w.f.p().injectFingerUp(1, toX, 150);
        w.settle(1);
    }
    // Looks at the last view asked for, not at the one on screen, so it is true as soon as the
    // request is made.
    bool battleAsked() {
        const auto& a = w.f.gm().lastAsked();
        return a && a->view == views::mode_game;
    }

    RulesWorld w;
    ModeStart* start = nullptr;
};

// The helpers live in a plain struct so that the table tests below can build a fresh world for
// each case; this fixture only lends them to the TEST_F bodies.
class Opening : public ::testing::Test, protected OpeningRun {};

TEST_F(Opening, APickBecomesThreeUnitsThePartysLeaderAndTheFirstBattle) {
    enter();
    EXPECT_FALSE(scene()) << "the first scene waits half a second";
    toChoice();
    EXPECT_FALSE(w.overlayShown());
    EXPECT_TRUE(w.sent().empty()) << "nothing is saved before the choice";
    // From figure 1 this arrow goes one step back and wraps to 4.
    w.tap(298, 220);  // the right arrow: the figure on the right comes to the front
    w.settle(40);
    EXPECT_EQ(start->carousel()->frontNo, 4);
    const std::string question = ask();
    EXPECT_NE(question.find("【" + lookupCharaData(4).name + "】"), std::string::npos) << question;
    EXPECT_NE(question.find("でよろしいですか？"), std::string::npos);
    w.tap(220, 320);
    // In order: the parties load, the units insert, the serial save, the books insert, the units
    // reload, the parties reload and the leader save.
    answer({kPartyRow, "null", "UPDATE", "null", kStarterRows, kPartyRow, "UPDATE"});
    const auto sent = w.sent();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_NE(sent[0].find("table@parties"), std::string::npos);
    EXPECT_EQ(sent[1],
              "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`,`limit`) VALUES "
              "(NULL,5,1,4,5,0,0),(NULL,5,2,15,10,0,0),(NULL,5,3,13,10,0,0)");
    // The serial is the next free unit index: 1, 2 and 3 are taken, so 4 is saved.
    EXPECT_EQ(sent[2], RulesWorld::saveText("players", {{"unitindex", 4}}));
    EXPECT_EQ(sent[3],
              "INSERT INTO `books` (`id`,`mid`,`no`) VALUES "
              "(NULL,5,4),(NULL,5,15),(NULL,5,13)");
    EXPECT_EQ(sent[4], "SELECT * FROM `units` WHERE `mid`=5 LIMIT 0,999");
    EXPECT_NE(sent[5].find("table@parties"), std::string::npos);
    // The leader is the unit in the middle slot. Slot 3 of "0,2,1,3,0" holds unit 1, which is
    // number 4 at level 5.
    EXPECT_EQ(sent[6], RulesWorld::saveText("masters", {{"leaderno", 4}, {"leaderlv", 5}}, true));
    EXPECT_EQ(w.state().UNITS.size(), 3u);
    EXPECT_EQ(w.state().PARTY->party(1)->join(), "0,2,1,3,0");
    EXPECT_EQ(w.state().MASTERS->leaderno, 4);
    EXPECT_EQ(start->charaGroup()->numChildren(), 0);
    EXPECT_GT(start->backGroup()->numChildren(), 0) << "the background stays";

    // The grant is complete by now, yet the battle has to wait until the second scene has ended.
    EXPECT_FALSE(battleAsked()) << "before the second scene";
    ASSERT_TRUE(endScene()) << "no second scene";
    w.settle(20);
    ASSERT_TRUE(battleAsked());
    EXPECT_EQ(w.f.gm().lastAsked()->post,
              (platform::Json{{"questtype", "normal"}, {"area", 1}, {"stage", 1}}));
    EXPECT_FALSE(w.networkAlert());
    EXPECT_EQ(w.f.gm().nowView()->viewName(), views::mode_game);
}

TEST_F(Opening, NoTheArtOrATouchBesideOnlyCloseTheQuestion) {
    toChoice();
    // The three points are the No button, the character art and a spot outside the question. Each
    // round opens the question again, so it also shows that the one before left the screen usable.
    for (const auto& [x, y] : {std::pair{100.0, 320.0}, {160.0, 100.0}, {160.0, 460.0}}) {
        ask();
        w.tap(x, y);
        w.settle(30);
        EXPECT_FALSE(w.f.game().ui.Message) << x << "," << y;
        EXPECT_EQ(start->step(), ModeStart::Step::Idle);
        EXPECT_EQ(start->carousel()->frontNoIndex, 1);
        EXPECT_TRUE(start->carousel());
    }
    EXPECT_TRUE(w.sent().empty());
}

TEST_F(Opening, ArrowTapsAllCountAndOneSwipeTurnsOneStep) {
    toChoice();
    auto& c = *start->carousel();
    // The taps are two steps apart, so the next one comes while the carousel is still turning, and
    // it must still count.
    for (int expected : {2, 3, 4}) {
        w.f.p().injectTap(22, 220);
        w.settle(2);
        EXPECT_EQ(c.frontNoIndex, expected);
        EXPECT_EQ(c.frontNo, ModeStart::kStarters[expected - 1]);
    }
    w.settle(60);
    // Three steps on make 3 x -90 = -270; the angle is kept as it is and not brought back into one
    // turn.
    EXPECT_EQ(c.degBase, -270);
    EXPECT_EQ(c.name, lookupCharaData(4).name);

    // Drags from rest, each from figure 4 in front.
    const struct {
        // A drag has to be longer than 50 points: 50 and -50 change nothing, -51 turns from 4 back
        // to 3, and 51 then turns on from 3 to 4.
        double dx;
        int front;
    } drags[] = {{50, 4}, {-50, 4}, {-51, 3}, {51, 4}};
    for (const auto& d : drags) {
        swipe(160, 160 + d.dx);
        w.settle(60);
        EXPECT_EQ(c.frontNoIndex, d.front) << d.dx;
    }
    // A second swipe while the carousel turns is ignored; an arrow tap is not.
    swipe(100, 200);
    // A drag to the right goes one step on, so 4 wraps round to 1.
    EXPECT_EQ(c.frontNoIndex, 1);
    swipe(100, 200);
    EXPECT_EQ(c.frontNoIndex, 1);
    w.f.p().injectTap(22, 220);
    w.settle(2);
    EXPECT_EQ(c.frontNoIndex, 2);
    w.settle(60);
    EXPECT_EQ(c.degBase, c.target);
    // The flag is down again once the carousel rests on its target.
    EXPECT_FALSE(c.swipeMove);
}

TEST(OpeningGrant, AFailedGrantEndsInTheNetworkAlertAndWritesNothingAfterIt) {
    const struct {
        const char* name;
        std::vector<std::string> replies;
        // The number of requests counts the refused one too: a refused serial save is the third,
        // after the parties load and the units insert.
        std::size_t sent;
    } cases[] = {
        {"parties load fails", {"MISS"}, 1},
        {"units refused", {kPartyRow, "MISS"}, 2},
        {"serial refused", {kPartyRow, "null", "MISS"}, 3},
        {"reload refused", {kPartyRow, "null", "UPDATE", "null", "MISS"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own per case keeps the request log and the alert of one case out of the
        // next.
        OpeningRun o;
        o.toChoice();
        o.ask();
        o.w.tap(220, 320);
        o.answer(c.replies);
        o.w.settle(30);
        EXPECT_TRUE(o.w.networkAlert());
        EXPECT_EQ(o.w.sent().size(), c.sent);
        EXPECT_FALSE(o.battleAsked());
    }
}

TEST(OpeningGrant, WritesOnlyWhatThePlayerLacksAndTheLeaderHoldsNothingUp) {
    const std::string pick1 = starterRows(1);
    const struct {
        const char* name;
        // Changes the player before the screen is entered. It is a plain function pointer, so the
        // lambdas can capture nothing.
        void (*setup)(RulesWorld&);
        std::vector<std::string> replies;
        std::vector<std::string> sent;  // a part of each request, in order
    } cases[] = {
        {"no parties row",
         [](RulesWorld&) {},
         {"NoData", "null", "UPDATE", "null", "null", pick1, kPartyRow, "UPDATE"},
         {"table@parties", "(NULL,5,1,1,5,0,0),(NULL,5,2,15,10,0,0),(NULL,5,3,17,10,0,0)",
          "unitindex=4", "INSERT INTO `parties` (`id`,`data1`) VALUES (5,'0,2,1,3,0')",
          "INSERT INTO `books`", "FROM `units`", "table@parties", "leaderno=1;leaderlv=5"}},
        {"the first serial stands",
         [](RulesWorld& w) {
             // Unit 1 is already there, as after a grant that broke off, so units 2 and 3 alone
             // are inserted while the serial still goes to 4.
             w.state().UNITS["1"] = UnitRecord{.id = 9, .mid = kAid, .index = 1, .no = 1, .lv = 5};
         },
         {kPartyRow, "null", "UPDATE", "null", pick1, kPartyRow, "UPDATE"},
         {"table@parties", "VALUES (NULL,5,2,15,10,0,0),(NULL,5,3,17,10,0,0)", "unitindex=4",
          "INSERT INTO `books`", "FROM `units`", "table@parties", "leaderno=1;leaderlv=5"}},
        {"a player holding units",
         [](RulesWorld& w) {
             // A player who holds units is granted nothing. The middle slot holds unit 4, so its
             // number 7 and level 30 are saved as the leader.
             w.player().unitindex = 9;
             w.state().UNITS["4"] = UnitRecord{.id = 9, .mid = kAid, .index = 4, .no = 7, .lv = 30};
             w.state().PARTY->party(1)->setSlot(3, "4");
         },
         {"UPDATE"},
         {"leaderno=7;leaderlv=30"}},
        {"the leader save refused",
         [](RulesWorld&) {},
         {kPartyRow, "null", "UPDATE", "null", pick1, kPartyRow, "MISS"},
         {"table@parties", "INSERT INTO `units`", "unitindex=4", "INSERT INTO `books`",
          "FROM `units`", "table@parties", "leaderno=1;leaderlv=5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningRun o;
        c.setup(o.w);
        o.toChoice();
        o.ask();
        o.w.tap(220, 320);
        o.answer(c.replies);
        const auto sent = o.w.sent();
        // The counts must match exactly, so a write too many fails as well as one left out.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_NE(sent[i].find(c.sent[i]), std::string::npos) << i + 1 << ": " << sent[i];
        // This holds for the refused leader save too: the opening goes on to the battle and raises
        // no alert.
        ASSERT_TRUE(o.endScene()) << "no second scene";
        o.w.settle(20);
        EXPECT_TRUE(o.battleAsked());
        EXPECT_FALSE(o.w.networkAlert());
    }
}

}  // namespace
}  // namespace game
