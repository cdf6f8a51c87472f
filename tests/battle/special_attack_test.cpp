/*
 * Follows a special attack from its cut-in through its script to the moment the screen is given
 * back. SpecialField gives one module a script body that keeps its ActionDone, so a test decides
 * when the script ends: it calls specialAttack, steps frames until the body has been called, looks
 * at the dimmed board, calls done and looks again. A party special returns to the stay phase,
 * while an enemy's goes on with the callback it was given. A special whose module has no body is
 * refused, and an enemy's action then passes on at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "battle/mode_game_fixture.h"
#include "core/game.h"
#include "core/script_registry.h"
#include "platform/display.h"
#include "rules/chara_data.h"
#include "rules/special_data.h"
#include "screens/battle/special_attack.h"

namespace game::testing {
namespace {

constexpr int kSpecial = 1;   // runs the module of file 1
constexpr int kNoScript = 2;  // its module keeps no body in these tests

// A character number whose rarity passes the test.
int charaWhere(const std::function<bool(int)>& rare) {
    // A fixed seed repeats the same records on every run. A record that carries another number
    // than the one asked for is passed over, and 0 means that none was found, which the caller
    // must check.
    platform::Random rng(1);
    for (int no = 1; no < 400; ++no) {
        const CharaRecord c = getCharaData(rng, no);
        if (c.no == no && rare(c.rare)) return no;
    }
    return 0;
}

// Two party units and two enemies; the special's module answers with a body that keeps its
// completion for the test to call.
struct SpecialField {
    ModeGameFixture f;
    UnitPtr p1, p2, e1, e2;
    int calls = 0;
    int frameAtCall = -1;
    int frame = 0;
    ActionDone done;

    SpecialField() {
        f.openMap(10);
        p1 = f.put(UnitType::player, 1, 1, 8);
        p2 = f.put(UnitType::player, 2, 2, 8);
        e1 = f.put(UnitType::enemy, 1, 3, 3);
        e2 = f.put(UnitType::enemy, 2, 4, 3);
        // p1 and e1 get a full gauge and the scripted special; p2 and e2 are the onlookers whose
        // alpha shows which side was dimmed.
        for (const UnitPtr& u : {p1, e1}) {
            u->special = kSpecial;
            u->sp = u->spMax = 5;
            u->lv = 50;
        }
        ScriptRegistry& scripts = f.fixture.game().scripts;
        const std::string name = specialModuleName(getSpecialData(kSpecial).file);
        scripts.add(name, std::nullopt);  // where the game's catalogue is not loaded
        // The body captures this, so the field must stay at one address while the script can be
        // called. The completion is moved out and kept, which holds the special open until a test
        // calls done.
        const bool set = scripts.setFunc(name, [this](BattleScreen&, BattleUnit&, ActionDone d) {
            ++calls;
            frameAtCall = frame + 1;  // called inside the frame being stepped
            done = std::move(d);
            return true;
        });
        EXPECT_TRUE(set);
    }
    // Steps one frame at a time, since frame has to be up to date when the script body reads it.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            f.frames(1);
            ++frame;
        }
    }
    // Until the script is called, at most 3 s.
    void untilScript() {
        while (calls == 0 && frame < 180) frames(1);
    }
};

TEST(SpecialAttack, TheCutInFollowsLevelAndRarityAndTheScriptStartsAfterIt) {
    struct Case {
        const char* what;
        int lv;
        bool rareHigh;
        const char* mask;
        double maskScale;
        int catinChildren;
        // From the call to the script: 1800 ms is frame 108, and 1810 ms falls between two frames,
        // so it is frame 109 at about 1817 ms.
        double startMs;
    };
    const Case cases[] = {
        {"level 50 of high rarity: large", 50, true, "image/battle/catin/mask2.png", 1.4, 1, 1800},
        {"level 49 of rarity 3 or less: framed", 49, false, "image/battle/catin/mask2.png", 0.5, 1,
         1800},
        {"level 49 of rarity 4 or more: flash", 49, true, "image/battle/catin/mask.png", 0.5, 3,
         1810},
    };
    const int high = charaWhere([](int r) { return r >= 4; });
    const int low = charaWhere([](int r) { return r >= 1 && r <= 3; });
    ASSERT_GT(high, 0);
    ASSERT_GT(low, 0);
    for (const Case& c : cases) {
        SpecialField s;
        s.p1->lv = c.lv;
        s.p1->no = c.rareHigh ? high : low;
        s.f.view->state().phase = BattlePhase::event;
        s.f.view->specials().specialAttack(s.p1, nullptr);
        s.frames(1);
        const platform::Group& catin = *s.f.view->ui().catinGroup;
        ASSERT_EQ(catin.numChildren(), c.catinChildren) << c.what;
        // The masked picture is found by its type, because the flash form puts three children in
        // the group.
        std::shared_ptr<platform::Group> masked;
        for (const auto& child : catin.children())
            if (auto g = std::dynamic_pointer_cast<platform::Group>(child)) masked = g;
        ASSERT_TRUE(masked) << c.what;
        EXPECT_EQ(masked->maskPath, c.mask) << c.what;
        EXPECT_DOUBLE_EQ(masked->maskScaleX, c.maskScale) << c.what;
        s.untilScript();
        ASSERT_EQ(s.calls, 1) << c.what;
        const double at = s.frameAtCall * 1000.0 / 60;
        EXPECT_GE(at, c.startMs - 1) << c.what;
        // A start counts as on time from 1 ms early to just over one frame (16.7 ms) late.
        EXPECT_LT(at, c.startMs + 17) << c.what;
        EXPECT_EQ(catin.numChildren(), 0) << c.what << ": the cut-in is cleared for the script";
        // The banner's base is at least twice its natural width.
        const auto base = s.f.view->ui().catinNameGroup->child(1);
        ASSERT_TRUE(base) << c.what;
        EXPECT_GE(base->xScale, 2) << c.what;
    }
}

TEST(SpecialAttack, APartySpecialDimsItsSideThenRestoresTheScreenAndEmptiesTheGauge) {
    SpecialField s;
    ModeGame& v = *s.f.view;
    v.state().turn = 4;
    v.state().phase = BattlePhase::event;
    v.specials().specialAttack(s.p1, nullptr);
    s.untilScript();
    ASSERT_EQ(s.calls, 1);
    EXPECT_DOUBLE_EQ(s.p2->alpha, 0.25);
    EXPECT_DOUBLE_EQ(s.e1->alpha, 1);
    EXPECT_DOUBLE_EQ(s.p1->sp, 5) << "the gauge stays full while the script runs";
    EXPECT_DOUBLE_EQ(v.layers().tileBlackGroup->alpha, 1);
    EXPECT_DOUBLE_EQ(v.ui().screenGroup->alpha, 0);
    EXPECT_DOUBLE_EQ(v.ui().bottomButtonGroup->alpha, 0);
    // What must be back at once is checked before a frame is stepped; the fades and the change of
    // phase get 40 frames, about 667 ms.
    s.done();
    EXPECT_DOUBLE_EQ(s.p2->alpha, 1);
    EXPECT_DOUBLE_EQ(s.p1->sp, 0);
    EXPECT_DOUBLE_EQ(v.ui().screenGroup->alpha, 1);
    s.frames(40);  // the fades and the turn's delay
    EXPECT_EQ(v.state().phase, BattlePhase::stay);
    // A party special doesn't use up a turn: the 4 set above is still there.
    EXPECT_EQ(v.state().turn, 4);
    EXPECT_DOUBLE_EQ(v.layers().tileBlackGroup->alpha, 0);
    EXPECT_EQ(v.ui().catinNameGroup->numChildren(), 0);
    EXPECT_DOUBLE_EQ(v.ui().bottomButtonGroup->alpha, 1);
}

TEST(SpecialAttack, AnEnemysSpecialGoesOnWithItsActionOnceEvenWhenItsUnitIsGone) {
    for (const bool killed : {false, true}) {
        SpecialField s;
        ModeGame& v = *s.f.view;
        int continued = 0;
        v.state().phase = BattlePhase::attackplayer;
        v.specials().specialAttack(s.e1, [&] { ++continued; });
        s.untilScript();
        ASSERT_EQ(s.calls, 1);
        EXPECT_DOUBLE_EQ(s.e2->alpha, 0.25);
        EXPECT_DOUBLE_EQ(s.p1->alpha, 1) << "the party is not dimmed";
        // The user leaves after its script has begun. The completion must still restore the board
        // and continue the enemy's action, or nothing would carry the phase on.
        if (killed) v.removeFromField(s.e1, "test");
        s.done();
        s.done();  // a second completion changes nothing
        s.frames(20);
        EXPECT_EQ(continued, 1) << killed;
        EXPECT_DOUBLE_EQ(s.e2->alpha, 1) << killed;
        EXPECT_DOUBLE_EQ(v.layers().tileBlackGroup->alpha, 0) << killed;
        EXPECT_EQ(v.state().phase, BattlePhase::attackplayer) << killed;
    }
}

TEST(SpecialAttack, ASpecialWithoutAScriptIsNotOfferedAndAnEnemysActionPassesOn) {
    {
        // The rest of the test is worth nothing if this module has a body, so that is ruled out
        // first.
        SpecialField s;
        const ActionScript* none =
            s.f.fixture.game().scripts.find(specialModuleName(getSpecialData(kNoScript).file));
        ASSERT_TRUE(!none || !none->func);
    }
    for (const int special : {kSpecial, kNoScript}) {
        SpecialField s;
        ModeGame& v = *s.f.view;
        s.p1->special = special;
        v.state().phase = BattlePhase::stay;
        v.party().pickUp(s.p1, 0);
        EXPECT_EQ(v.ui().bottomSpButtonGroup->isVisible, special == kSpecial) << special;
    }

    SpecialField s;
    ModeGame& v = *s.f.view;
    // Both units share one module, so two refusals must leave a single log line.
    s.p1->special = s.e1->special = kNoScript;
    {
        LogCapture logs;
        EXPECT_FALSE(v.specials().specialFires(*s.p1));
        EXPECT_FALSE(v.specials().specialFires(*s.e1));
        std::size_t lines = 0;
        for (const auto& l : logs.lines) lines += l.find("has no script") != std::string::npos;
        EXPECT_EQ(lines, 1u) << "logged once per module";
    }
    int continued = 0;
    v.state().phase = BattlePhase::attackplayer;
    // No frame is stepped before the checks: the callback has to run inside this call, with no
    // cut-in shown and the gauge still at 5.
    v.specials().specialAttack(s.e1, [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(v.ui().catinGroup->numChildren(), 0);
    EXPECT_DOUBLE_EQ(s.e1->sp, 5);
}

}  // namespace
}  // namespace game::testing
