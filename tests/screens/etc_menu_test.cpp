// The other menu's rows and the sound options reached from it.
#include <gtest/gtest.h>

#include <string>

#include "../core/game_fixture.h"
#include "core/game.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "platform/platform.h"
#include "screens/services/mode_etc.h"
#include "screens/services/mode_etc_option.h"
#include "screens/services/services_screens.h"

namespace game {
namespace {

using testing::GameFixture;

// Gives an empty name while no view is current, so comparisons need no null check.
std::string current(GameFixture& f) {
    return f.gm().nowView() ? f.gm().nowView()->viewName() : "";
}

void settle(GameFixture& f) {
    // Steps while a switch is running or waiting, for 120 frames at most. A switch that never ends
    // therefore fails the caller's next check instead of hanging the test.
    for (int i = 0; i < 120 && (f.gm().busy() || f.gm().nextView()); ++i) f.frames(1);
    f.frames(5);
}

void tap(GameFixture& f, double x, double y) {
    // Press and release come in the same frame, and the frames after them let the screen react.
    f.p().stage().fingerDown(1, x, y);
    f.p().stage().fingerUp(1, x, y);
    f.frames(10);
}

// Holds a game with the service screens registered and every destination of the menu available.
struct EtcWorld {
    GameFixture f;
    EtcWorld() {
        registerServicesScreens(f.game());
        for (const char* v : {views::mode_etc_piece, views::mode_etc_help, views::mode_etc_name,
                              views::mode_etc_inheriting, views::mode_etc_code, views::mode_title,
                              views::mode_home}) {
            // Adds a plain view just for names that have no screen yet, so the real screens stay
            // in use and a switch to any row's target has somewhere to go.
            if (!f.game().hasView(v)) f.addView(v);
        }
        f.attach();
    }
    void enterEtc() {
        f.switchTo(views::mode_etc);
        settle(f);
    }
};

TEST(EtcMenu, RowOneIsNamedOnlyOnceTheKeyHoldsText) {
    struct Case {
        const char* content;  // nullptr: no file
        const char* label;
    };
    // Any text at all unlocks the name, even "x"; a file that is absent and one that is empty both
    // leave the question marks.
    const Case cases[] = {
        {nullptr, "？？？"}, {"", "？？？"}, {"true", "謎の欠片交換屋"}, {"x", "謎の欠片交換屋"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(missing)");
        // Needs a new world for each case, because reading the rows creates the file and would
        // change the next case.
        EtcWorld w;
        if (c.content) w.f.game().files.dataSaveSys("msg_piece_trade", c.content);
        EXPECT_EQ(ModeEtc::rows(w.f.game().files)[0].label, c.label);
        // The read leaves an empty file behind, so the next read gives "".
        EXPECT_TRUE(w.f.game().files.dataLoadSys("msg_piece_trade").has_value());
    }
}

TEST(EtcMenu, EachRowOpensItsScreenWithItsSwitch) {
    struct Case {
        int row;
        const char* view;
        bool slide;
    };
    // The row to the title is the one that switches without the slide.
    const Case cases[] = {{1, views::mode_etc_piece, true},      {2, views::mode_etc_help, true},
                          {3, views::mode_etc_option, true},     {4, views::mode_etc_name, true},
                          {5, views::mode_etc_inheriting, true}, {6, views::mode_etc_code, true},
                          {7, views::mode_title, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EtcWorld w;
        w.enterEtc();
        ASSERT_EQ(current(w.f), views::mode_etc);
        tap(w.f, platform::kStageWidth / 2, ModeEtc::rowY(c.row));
        ASSERT_TRUE(w.f.gm().lastAsked().has_value());
        EXPECT_EQ(w.f.gm().lastAsked()->view, c.view);
        // An absent fade and an empty one both compare as "", which is what the row without a
        // slide expects.
        EXPECT_EQ(w.f.gm().fadeCase().value_or(""), c.slide ? "downup" : "");
        settle(w.f);
        EXPECT_EQ(current(w.f), c.view);
    }
}

TEST(EtcOption, SwitchesSaveTheirFilesAndBackReturnsToTheMenu) {
    EtcWorld w;
    w.enterEtc();
    tap(w.f, platform::kStageWidth / 2, ModeEtc::rowY(3));
    settle(w.f);
    ASSERT_EQ(current(w.f), views::mode_etc_option);
    // Both switches lie on this one line and are told apart by x alone: 110 for seVol and 210 for
    // bgmVol.
    const double y = ModeEtcOption::kPanelY + 10;
    struct Case {
        double x;
        const char* file;
        const char* after;
    };
    // The cases share one world, so their order matters: the first tap on a switch saves "0" and
    // the second turns it back to "1". Without a saved file both therefore start as on.
    const Case cases[] = {
        {110, "seVol", "0"}, {110, "seVol", "1"}, {210, "bgmVol", "0"}, {210, "bgmVol", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.after);
        tap(w.f, c.x, y);
        // The fallback text tells a file that was not written from one holding a wrong value.
        EXPECT_EQ(w.f.game().files.dataLoadSys(c.file).value_or("(none)"), c.after);
    }
    tap(w.f, 35, 70);
    EXPECT_EQ(w.f.gm().lastAsked()->view, views::mode_etc);
    settle(w.f);
    EXPECT_EQ(current(w.f), views::mode_etc);
}

}  // namespace
}  // namespace game
