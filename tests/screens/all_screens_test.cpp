// Every registered screen: its name is one of the known view names, it can be
// entered with an empty post and left again without leaving anything behind.
#include "screens/all_screens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../core/game_fixture.h"
#include "core/view_names.h"

namespace game {
namespace {

using testing::GameFixture;
using testing::LogCapture;

constexpr const char* kLeave = "test_leave";

std::vector<std::string> registeredNames() {
    GameFixture f;
    registerAllScreens(f.game());
    return f.game().viewNames();
}

std::string current(GameFixture& f) {
    return f.gm().nowView() ? f.gm().nowView()->viewName() : "";
}

// Steps until the view is current, asking again whenever the manager is free
// (a screen may ask for another of its own meanwhile).
bool reach(GameFixture& f, const std::string& name, const Post& post) {
    for (int i = 0; i < 300; ++i) {
        if (current(f) == name && !f.gm().busy() && !f.gm().nextView()) return true;
        if (!f.gm().busy() && current(f) != name) f.gm().setView(name, post);
        f.frames(1);
    }
    return false;
}

TEST(AllScreens, EveryRegisteredNameIsAKnownViewName) {
    const auto names = registeredNames();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) EXPECT_TRUE(views::isKnown(name)) << name;
}

TEST(AllScreens, EachIsEnteredWithAnEmptyPostAndLeftWithItsLayersAsTheyWere) {
    for (const auto& name : registeredNames()) {
        SCOPED_TRACE(name);
        GameFixture f;
        registerAllScreens(f.game());
        f.addView(kLeave);
        f.attach();
        // The layers a screen owns alone; the HUD's (back_ui, front_ui,
        // button_ui) keep what the HUD draws across screens by design.
        const std::vector<std::shared_ptr<platform::Group>> owned = {
            f.gm().camera(), f.gm().status_view(), f.gm().front_adv(), f.gm().front_message()};
        std::vector<std::set<const platform::DisplayObject*>> before;
        for (const auto& layer : owned) {
            std::set<const platform::DisplayObject*> children;
            for (const auto& c : layer->children()) children.insert(c.get());
            before.push_back(children);
        }

        ASSERT_TRUE(reach(f, name, Post::object()));
        View* view = f.gm().nowView();
        f.frames(60);
        ASSERT_TRUE(reach(f, kLeave, Post::object()));

        EXPECT_EQ(view->visit().pending(), 0u);
        for (std::size_t i = 0; i < owned.size(); ++i) {
            for (const auto& c : owned[i]->children()) {
                EXPECT_TRUE(before[i].count(c.get()))
                    << owned[i]->name << " still holds " << c->kindName() << " " << c->name;
            }
        }
    }
}

TEST(AllScreens, ANameWithoutAScreenIsRefusedWithALogLine) {
    GameFixture f;
    registerAllScreens(f.game());
    f.attach();
    std::vector<std::string> unbuilt = {"mode_nowhere"};
    for (auto name : views::kAll)
        if (!f.game().hasView(name)) unbuilt.emplace_back(name);
    for (const auto& name : unbuilt) {
        SCOPED_TRACE(name);
        LogCapture logs;
        EXPECT_FALSE(f.gm().setView(name));
        EXPECT_FALSE(f.gm().requestView(name));
        EXPECT_EQ(f.gm().nextView(), nullptr);
        EXPECT_TRUE(logs.contains(name + " is not a registered view"));
    }
}

}  // namespace
}  // namespace game
