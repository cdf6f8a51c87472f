// The sound-effect player: a free channel per play, the volume at the start,
// the cache, fades, and sounds that are not downloaded yet.
#include "core/se_player.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

// Sounds play into a recording backend, so a test reads a channel's volume, loops and fade from
// its recorded state.
class SePlayerTest : public ::testing::Test {
  protected:
    SePlayerTest() {
        f.p().files().makeDir("sound", platform::BaseDir::Documents);
        write("sound/click.wav", 500);
    }
    void write(const char* path, double ms) {
        f.p().files().write(path, platform::RecordingAudioBackend::silentWav(ms),
                            platform::BaseDir::Documents);
    }
    SePlayer& sound() { return f.game().sound; }
    platform::RecordingAudioBackend::ChannelState channel(int ch) {
        return f.p().audio().recording()->channel(ch);
    }

    GameFixture f;
};

TEST_F(SePlayerTest, PlaysOnceOnAFreeChannelAtTheVolume) {
    sound().volume = 0.5;
    const auto first = sound().play("sound/click.wav");
    const auto second = sound().play("sound/click.wav");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_DOUBLE_EQ(channel(*first).volume, 0.5);
    EXPECT_EQ(channel(*first).loops, 0);
    // Thirty frames at 60 per second last 500 ms, the full length of the click.
    f.frames(30);
    EXPECT_FALSE(channel(*first).playing);
}

TEST_F(SePlayerTest, NothingWithoutAPathOrAFile) {
    EXPECT_FALSE(sound().play(""));
    EXPECT_FALSE(sound().play("sound/cancel.wav"));
    // Once the download has brought it, it plays.
    write("sound/cancel.wav", 80);
    // The failed play above must not be remembered for this path, or the new file would never be
    // heard.
    EXPECT_TRUE(sound().play("sound/cancel.wav"));
}

TEST_F(SePlayerTest, ALoadedSoundIsKept) {
    ASSERT_TRUE(sound().play("sound/click.wav"));
    // With the file gone, the second play can only succeed from what the first one kept in memory.
    f.p().files().remove("sound/click.wav", platform::BaseDir::Documents);
    EXPECT_TRUE(sound().play("sound/click.wav"));
}

TEST_F(SePlayerTest, ASoundStartedSilentStaysSilent) {
    sound().volume = 0;
    const auto ch = sound().play("sound/click.wav");
    ASSERT_TRUE(ch);
    // The channel took its volume when play() ran, so raising the player's volume now must not
    // reach it.
    sound().volume = 1;
    f.frames(5);
    EXPECT_DOUBLE_EQ(channel(*ch).volume, 0);
}

TEST_F(SePlayerTest, FadeOutDefaultsToOneSecond) {
    write("sound/long.wav", 5000);
    const auto ch = sound().play("sound/long.wav");
    ASSERT_TRUE(ch);
    sound().fadeOut(*ch);
    EXPECT_TRUE(channel(*ch).fading);
    EXPECT_DOUBLE_EQ(channel(*ch).fadeMs, 1000);
    // 61 frames are about 1017 ms, just past the 1000 ms fade. The clip itself lasts 5000 ms, so
    // it is the fade that stops the channel.
    f.frames(61);
    EXPECT_FALSE(channel(*ch).playing);
}

}  // namespace
}  // namespace game
