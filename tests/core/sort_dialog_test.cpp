// The sort dialog: its tiles, the choice by tap and OK.
#include "core/sort_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

const std::vector<std::string> kKeys{"get",     "type",   "hp",    "attack", "speed", "cost",
                                     "lv",      "rare",   "lock",  "getd",   "typed", "hpd",
                                     "attackd", "speedd", "costd", "lvd",    "rared", "lockd"};

// Each test calls open first, since group stays null until then. The callback stores the position
// it is given in chosen, which stays empty until the dialog reports a choice.
class SortDialogTest : public ::testing::Test {
  protected:
    void open(int current) {
        group = f.gm().front_ui()->newGroup();
        sortButton(f.game(), group, kKeys, current, [this](int p) { chosen = p; });
    }
    // Finds a tile by its name, with positions counted from 1. It gives null when there is none,
    // so grey may be asked only about tiles that exist.
    platform::ObjectPtr tile(int position) {
        for (const auto& c : group->children()) {
            if (c->name == "sortTile" + std::to_string(position)) return c;
        }
        return nullptr;
    }
    bool grey(int position) { return tile(position)->fill == kSortTileGrey; }
    void tap(double x, double y) {
        f.p().injectTap(x, y);
        f.frames(8);
    }

    GameFixture f;
    std::shared_ptr<platform::Group> group;
    std::optional<int> chosen;
};

TEST_F(SortDialogTest, TilesInRowsOfThreeOkKeepsTheCurrentOne) {
    open(5);
    for (int p = 1; p <= 18; ++p) {
        SCOPED_TRACE(p);
        // Position 5 gives column 4 % 3 = 1 and row 4 / 3 = 1, so it stands at the second x and at
        // y = 160.
        EXPECT_EQ(tile(p)->x, kSortTileX[(p - 1) % 3]);
        EXPECT_EQ(tile(p)->y, 120 + 40 * ((p - 1) / 3));
        EXPECT_EQ(grey(p), p != 5);
    }
    tap(160, 380);
    EXPECT_EQ(chosen, 5);
    EXPECT_TRUE(tile(1));  // the dialog stays until onOk empties it
}

TEST_F(SortDialogTest, TapChoosesAndOutOfRangeCurrentStartsAllGrey) {
    open(0);
    for (int p = 1; p <= 18; ++p) EXPECT_TRUE(grey(p));
    // Position 18 lies in column 2 and row 5, hence y = 120 + 40 * 5 = 320.
    tap(235, 320);  // position 18
    EXPECT_FALSE(grey(18));
    tap(85, 160);  // position 4
    EXPECT_TRUE(grey(18));
    EXPECT_FALSE(grey(4));
    // The two taps on tiles only moved the highlight. OK reports the last one, 4.
    tap(160, 380);
    EXPECT_EQ(chosen, 4);
}

}  // namespace
}  // namespace game
