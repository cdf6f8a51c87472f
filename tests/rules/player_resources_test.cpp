/*
 * Runs the adders for gold, diamonds, pt and class against a simulated world and checks the value
 * in memory, the save that is sent, the waiting overlay and the callback. The value changes at
 * once and the save is answered later, so a test queues the reply, calls the adder, looks at the
 * overlay and then settles the world. Failed saves must end in the network alert. The piece and
 * winpt counters are checked apart, because they change memory without sending anything.
 */
#include "rules/player_resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules_world.h"

namespace game {
namespace {

using testing::RulesWorld;

// Selects the value under test. Class is the odd one out: it lives in the masters table, the
// others in the player's.
enum class Adder { Gold, Diamond, Pt, Class };

struct AdderCase {
    const char* name;
    Adder adder;
    std::int64_t start, delta, after;
    const char* saved;  // the save's table, nothing when none is sent
    bool calledBack;
};

// Returns a reference so that the test can both set the starting value and read the result through
// it. Class leaves the switch for the last return, which gives the function a value on all paths.
std::int64_t& valueOf(RulesWorld& w, Adder a) {
    switch (a) {
        case Adder::Gold:
            return w.player().gold;
        case Adder::Diamond:
            return w.player().diamond;
        case Adder::Pt:
            return w.player().pt;
        case Adder::Class:
            break;
    }
    return w.state().MASTERS->class_;
}

const char* columnOf(Adder a) {
    switch (a) {
        case Adder::Gold:
            return "gold";
        case Adder::Diamond:
            return "diamond";
        case Adder::Pt:
            return "pt";
        case Adder::Class:
            break;
    }
    return "class";
}

void run(RulesWorld& w, Adder a, std::int64_t delta, ResourceDone done) {
    switch (a) {
        case Adder::Gold:
            return addGold(w.view, delta, std::move(done));
        case Adder::Diamond:
            return addDiamond(w.view, delta, std::move(done));
        case Adder::Pt:
            return addPt(w.view, delta, std::move(done));
        case Adder::Class:
            return classUpFunc(w.view, delta, std::move(done));
    }
}

TEST(Adders, ClampSaveTheOneColumnAndCallBackOnlyForAChange) {
    // Gold and diamonds stay within 0 and 9999999: 9999989 + 100 stops at 9999999. Pt has a cap of
    // 100000 but no floor, so 10 - 50 gives -40. A class already at 100 stays there even for -1
    // and sends no save, yet still calls back.
    const AdderCase cases[] = {
        {"gold +0", Adder::Gold, 500, 0, 500, nullptr, false},
        {"gold to its cap", Adder::Gold, 9999989, 100, 9999999, "players", true},
        {"gold spent", Adder::Gold, 500, -200, 300, "players", true},
        {"gold below 0", Adder::Gold, 100, -200, 0, "players", true},
        {"diamond +0", Adder::Diamond, 30, 0, 30, nullptr, false},
        {"diamond below 0", Adder::Diamond, 30, -50, 0, "players", true},
        {"diamond to its cap", Adder::Diamond, 9999999, 1, 9999999, "players", true},
        {"pt to its cap", Adder::Pt, 99990, 100, 100000, "players", true},
        {"pt below 0", Adder::Pt, 10, -50, -40, "players", true},
        {"pt +0", Adder::Pt, 10, 0, 10, nullptr, false},
        {"class at its cap", Adder::Class, 100, -1, 100, nullptr, true},
        {"class to its cap", Adder::Class, 99, 1, 100, "masters", true},
        {"class past its cap", Adder::Class, 98, 5, 100, "masters", true},
        {"class down", Adder::Class, 50, -1, 49, "masters", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps replies, sent requests and overlays from leaking into
        // the next one.
        RulesWorld w;
        valueOf(w, c.adder) = c.start;
        int called = 0;
        // Queued before the adder runs, so that a save finds its answer waiting. Cases that send
        // nothing leave it unused.
        w.reply("UPDATE");
        run(w, c.adder, c.delta, [&] { ++called; });
        EXPECT_EQ(valueOf(w, c.adder), c.after);
        // Must be read before settling, since the overlay is up only while the save is under way.
        EXPECT_EQ(w.overlayShown(), c.saved != nullptr);
        w.settle();
        const std::vector<std::string> sent = w.sent();
        if (c.saved) {
            const bool masters = c.adder == Adder::Class;
            // Comparing the whole list proves that one request went out, with one column and the
            // clamped value rather than the delta.
            EXPECT_EQ(sent, std::vector<std::string>{RulesWorld::saveText(
                                c.saved, {{columnOf(c.adder), c.after}}, masters)});
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(called, c.calledBack ? 1 : 0);
        EXPECT_FALSE(w.overlayShown());
        EXPECT_FALSE(w.networkAlert());
    }
}

TEST(Adders, HeaderRedrawsGoToTheHudHook) {
    RulesWorld w;
    std::vector<HeaderNumber> drawn;
    addDiamond(w.view, 0);  // no hook: nothing to draw, nothing breaks
    w.f.game().ui.headerRedraw = [&](View&, HeaderNumber n) { drawn.push_back(n); };
    addGold(w.view, 0);
    addDiamond(w.view, 0);  // no HUD timer: the diamonds are not drawn
    addPt(w.view, 0);
    w.f.game().ui.TimeFnc = w.f.p().timers().performWithDelay(
        1000, [](const auto&) {}, 0);
    addDiamond(w.view, 0);
    // A delta of 0 still redraws, without a save. The single Diamond entry comes from the last
    // call, once TimeFnc holds a timer; pt asks for no redraw.
    EXPECT_EQ(drawn, (std::vector<HeaderNumber>{HeaderNumber::Gold, HeaderNumber::Diamond}));
    EXPECT_TRUE(w.sent().empty());
}

TEST(Adders, AFailedSaveEndsInTheNetworkAlertWithoutCallingBack) {
    const struct {
        const char* name;
        bool transport;
        const char* reply;
    } cases[] = {{"refused", false, "MISS"}, {"no data", false, "NoData"}, {"down", true, ""}};
    // The answer is queued five times, enough for the first attempt and its four resends to fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        int called = 0;
        // The protocol resends a transport failure four times.
        for (int i = 0; i < 5; ++i) c.transport ? w.f.http().queueFailure() : w.reply(c.reply);
        addGold(w.view, 10, [&] { ++called; });
        w.settle(12);
        EXPECT_EQ(called, 0);
        EXPECT_TRUE(w.networkAlert());
        // The player starts with 100 gold, and the 10 added in memory are not taken back when the
        // save fails.
        EXPECT_EQ(w.player().gold, 110);  // the title reloads it
    }
}

TEST(Counters, PieceAndWinptGrowTheirTotalsOnlyByGains) {
    // The value is capped at 99999999 and may go below 0 (3 - 10 = -7). The total has no cap and
    // ignores losses: 99999990 + 40 brings it to 100000030 while the value stops.
    const struct {
        std::int64_t value, total, delta, valueAfter, totalAfter;
    } cases[] = {
        {10, 50, -5, 5, 50},
        {10, 50, 40, 50, 90},
        {99999990, 99999990, 40, 99999999, 99999990 + 40},
        {3, 3, -10, -7, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        RulesWorld w;
        w.player().piece = c.value;
        w.player().piecetotal = c.total;
        w.state().BATTLES->winpt = c.value;
        w.state().BATTLES->total = c.total;
        addPiece(w.state(), c.delta);
        addWinpt(w.state(), c.delta);
        EXPECT_EQ(w.player().piece, c.valueAfter);
        EXPECT_EQ(w.player().piecetotal, c.totalAfter);
        EXPECT_EQ(w.state().BATTLES->winpt, c.valueAfter);
        EXPECT_EQ(w.state().BATTLES->total, c.totalAfter);
        EXPECT_TRUE(w.sent().empty());
    }
}

}  // namespace
}  // namespace game
