#pragma once

// Pictures of the battle taken through the driver, and the touches that fire a special.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_process.h"
#include "platform/png_fixtures.h"

namespace e2e {

// A PNG of the screen's size with more than a blank on it.
inline void expectPicture(const std::filesystem::path& file) {
    const platform::testing::PngPixels px(file);
    ASSERT_TRUE(px.ok()) << file;
    EXPECT_EQ(px.width(), 320);
    EXPECT_EQ(px.height(), 480);
    const SDL_Color first = px.at(0, 0);
    int differing = 0;
    for (int y = 0; y < px.height(); y += 7)
        for (int x = 0; x < px.width(); x += 7) {
            const SDL_Color c = px.at(x, y);
            if (c.r != first.r || c.g != first.g || c.b != first.b) ++differing;
        }
    EXPECT_GT(differing, 100) << file << " is blank";
}

// The unit at the screen point held and let go (its special bar opens), then the bar tapped.
inline void fireFromSpecialBar(GameProcess& g, const std::string& at) {
    g.send("touch began " + at);
    g.send("step 2");
    g.send("touch ended " + at);
    g.send("step 2");
    g.send("tap 35 455");
    g.send("step 40");
}

}  // namespace e2e
