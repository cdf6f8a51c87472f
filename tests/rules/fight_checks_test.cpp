/*
 * Checks the two gates before a fight: whether a raid is open by the server's time, and whether
 * the party may set out. Both report success through a callback, so the tests record whether it
 * ran and with what value. When no usable time arrives, a network alert appears instead, and a
 * party that fails a check gets a message that can lead to another screen.
 */
#include "rules/fight_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/party_rules.h"
#include "rules/rule_formulas.h"
#include "rules_world.h"

namespace game {
namespace {

using testing::kNow;
using testing::RulesWorld;

TEST(CheckRaidTime, TheClockDecidesTheWindowOrTheNetworkAlert) {
    // The running clock may be up to 59 seconds ahead of the server, and 60 is refused. Being
    // behind is accepted even by an hour. Both ends of the window count as open.
    const struct {
        const char* name;
        std::int64_t lead;  // of the running clock over the server's
        std::int64_t start, end;
        const char* reply;  // nothing: a transport failure
        std::optional<bool> open;
    } cases[] = {
        {"59 s ahead", 59, kNow - 100, kNow + 100, "server", true},
        {"60 s ahead", 60, kNow - 100, kNow + 100, "server", std::nullopt},
        {"behind", -3600, kNow - 100, kNow + 100, "server", true},
        {"start inclusive", 0, kNow, kNow + 100, "server", true},
        {"end inclusive", 0, kNow - 100, kNow, "server", true},
        {"before", 0, kNow + 1, kNow + 100, "server", false},
        {"after", 0, kNow - 100, kNow - 1, "server", false},
        {"server time 0", 0, 0, kNow, "0", std::nullopt},
        {"not a number", 0, 0, kNow, "MISS", std::nullopt},
        {"transport", 0, 0, kNow, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        w.state().TimeMaster = kNow + c.lead;
        // Several equal replies are queued, so a repeated request would meet the same answer.
        for (int i = 0; i < 5; ++i) {
            if (!c.reply) {
                w.f.http().queueFailure();
            } else {
                w.reply(std::string(c.reply) == "server" ? std::to_string(kNow) : c.reply);
            }
        }
        // Stays empty if the callback does not run, which keeps "no answer" apart from "closed".
        std::optional<bool> open;
        checkRaidTime(w.view, c.start, c.end, [&](bool o) { open = o; });
        w.settle(12);
        EXPECT_EQ(w.sent().front(), "getTime");
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(w.networkAlert(), !c.open.has_value());
        // Tests whether a value is expected, not whether it is true: a closed window also sets the
        // clock to the server's time, while a failure leaves it as it was.
        EXPECT_EQ(w.state().TimeMaster, c.open ? kNow : kNow + c.lead);
    }
}

TEST(CheckRaidTime, BoundsAsRowTextThatAreNotNumbersCloseTheWindow) {
    RulesWorld w;
    std::vector<bool> opens;
    // A bound that cannot be read still gives an answer, false, so the caller is not left waiting.
    for (const char* start : {"1799999000", "soon"}) {
        w.reply(std::to_string(kNow));
        checkRaidTime(w.view, start, "1800000000", [&](bool o) { opens.push_back(o); });
        w.settle();
    }
    EXPECT_EQ(opens, (std::vector<bool>{true, false}));
}

// Unit serials 1-3 of a starter character, well within the cost of level 10.
constexpr int kCheapNo = 13;

// A character of which five cost more than level 1 allows.
int dearCharacter() {
    // Five units of the result overfill a party at level 1, as getCost(1) is the limit. 0 means
    // that none was found, and the caller asserts against it.
    for (int no = 1; no < 500; ++no)
        if (charaCost(no) * 5 > getCost(1)) return no;
    return 0;
}

TEST(PartyCheckFunc, TheFirstFailingCheckOffersItsScreen) {
    const struct {
        const char* name;
        const char* slots;
        std::int64_t lv;
        std::int64_t capacity;
        const char* message;  // nothing: ready
        const char* screen;
    } cases[] = {
        {"ready", "0,0,1,0,0", 10, 50, nullptr, nullptr},
        {"no unit", "0,0,0,0,0", 10, 50, "パーティがいません\nパーティ編成をして下さい",
         "mode_org_front"},
        {"over capacity", "0,0,1,0,0", 10, 2,
         "ユニット数が所持最大数を超えています\nユニット枠を追加しますか？", "mode_gacha_front"},
        // A slot naming a unit that is not owned costs nothing and counts as filled.
        {"missing unit", "0,0,9,0,0", 10, 50, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w;
        // The screen has to exist before the tap, so that the change of view can be compared with
        // it.
        auto& target = c.screen ? w.f.addView(c.screen) : w.view;
        for (int i = 1; i <= 3; ++i) {
            UnitRecord u;
            u.index = i;
            u.no = kCheapNo;
            w.state().UNITS[std::to_string(i)] = u;
        }
        *w.state().PARTY->party(1) = PartySlots::fromText(c.slots);
        w.state().MASTERS->lv = c.lv;
        // Three units are owned, so a capacity of 50 passes and 2 is exceeded.
        w.player().unit = c.capacity;
        int ready = 0;
        partyCheckFunc(w.view, [&] { ++ready; });
        // Read before any frame runs, so a ready party must be reported within the call itself.
        EXPECT_EQ(ready, c.message ? 0 : 1);
        if (!c.message) continue;
        std::string shown = w.message();
        EXPECT_EQ(shown, c.message);
        // This tap lands on the message and follows its offer. The next test taps near the corner,
        // which closes the message and keeps the view.
        w.tap(160, 320);
        w.f.frames(20);
        EXPECT_EQ(w.f.gm().nowView(), &target);
        EXPECT_EQ(ready, 0);
    }
}

TEST(PartyCheckFunc, ACostOverTheLevelComesFirstAndATouchElsewhereStays) {
    RulesWorld w;
    w.f.addView("mode_org");
    const int dear = dearCharacter();
    ASSERT_GT(dear, 0);
    for (int i = 1; i <= 5; ++i) {
        UnitRecord u;
        u.index = i;
        u.no = dear;
        w.state().UNITS[std::to_string(i)] = u;
    }
    *w.state().PARTY->party(1) = PartySlots::fromText("1,2,3,4,5");
    w.state().MASTERS->lv = 1;
    w.player().unit = 1;  // over capacity too: the cost is told first
    // The callback must not run, since the party costs too much.
    partyCheckFunc(w.view, [] { FAIL(); });
    EXPECT_EQ(w.message(), "パーティコストがオーバーしています\nパーティ編成をして下さい");
    w.tap(20, 20);
    w.f.frames(20);
    EXPECT_EQ(w.message(), "");
    EXPECT_EQ(w.f.gm().nowView(), &w.view);
}

}  // namespace
}  // namespace game
