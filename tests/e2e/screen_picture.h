#pragma once

// Pictures of the battle taken through the driver, and the touches that fire a special.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_process.h"
#include "platform/png_fixtures.h"

namespace e2e {

// The screen now, saved by the driver at `file`: the PNG's bytes.
inline std::string pictureBytes(GameProcess& g, const std::string& file) {
    const auto a = g.send("png " + file);
    EXPECT_TRUE(a && (*a)["ok"].get<bool>()) << file;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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

// Two plays alike draw the same picture. The software renderer's kept copies of scaled and
// faded images may put a blended channel one step apart from a fresh draw, depending on
// which frames were drawn before; anything more is a difference in what was drawn.
inline void expectSamePicture(const std::string& a, const std::string& b) {
    const platform::testing::PngPixels pa(a.data(), a.size()), pb(b.data(), b.size());
    ASSERT_TRUE(pa.ok() && pb.ok()) << "not a PNG";
    ASSERT_EQ(pa.width(), pb.width());
    ASSERT_EQ(pa.height(), pb.height());
    int apart = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const SDL_Color p = pa.at(x, y), q = pb.at(x, y);
            const auto far = [](Uint8 u, Uint8 v) { return std::abs(int(u) - int(v)) > 1; };
            if (far(p.r, q.r) || far(p.g, q.g) || far(p.b, q.b) || far(p.a, q.a)) ++apart;
        }
    EXPECT_EQ(apart, 0) << "the pictures differ";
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
