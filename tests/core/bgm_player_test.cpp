// The music player's cross-fade and stop fade, frame by frame, against the
// recording audio backend.
#include "core/bgm_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

// Writes two silent tracks where the player looks for music. The tests also ask for bgm_boss and
// bgm_result, which must stay absent here because they stand for missing files.
class BgmPlayerTest : public ::testing::Test {
  protected:
    BgmPlayerTest() {
        auto& files = f.p().files();
        files.makeDir("sound", platform::BaseDir::Documents);
        for (const char* name : {"sound/bgm_home.wav", "sound/bgm_quest.wav"}) {
            files.write(name, platform::RecordingAudioBackend::silentWav(2000),
                        platform::BaseDir::Documents);
        }
    }
    BgmPlayer& bgm() { return f.game().bgm; }
    double volumeOf(int channel) { return f.p().audio().volume(channel); }
    bool playing(int channel) { return f.p().audio().isPlaying(channel); }

    GameFixture f;
};

TEST_F(BgmPlayerTest, ZeroFramesSwitchesAtOnceAndLoops) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    ASSERT_NE(bgm().bgm_channel, 0);
    EXPECT_DOUBLE_EQ(volumeOf(bgm().bgm_channel), 1);
    EXPECT_FALSE(bgm().fade_start_flag);
    EXPECT_EQ(bgm().filename, "sound/bgm_home.wav");
    // The track still playing after 600 frames, together with a loop count of -1, shows that it
    // repeats without end.
    f.frames(60 * 10);
    EXPECT_TRUE(playing(bgm().bgm_channel));
    EXPECT_EQ(f.p().audio().recording()->channel(bgm().bgm_channel).loops, -1);
}

// While a fade runs, bgm_channel holds the old track and next_bgm_channel the new one. The step is
// 1 / 20 = 0.05, and the first frame only sets the starting volumes 1 and 0. Frame 20 therefore
// reaches 0.05 and 0.95, and frame 21 stops the old track and moves the new one into bgm_channel.
TEST_F(BgmPlayerTest, CrossFadeTakesFramesPlusOneLinearSteps) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int home = bgm().bgm_channel;
    bgm().loadPlay("sound/bgm_quest.wav", 20);
    const int quest = bgm().next_bgm_channel;
    ASSERT_NE(quest, 0);
    ASSERT_NE(quest, home);
    EXPECT_DOUBLE_EQ(volumeOf(quest), 0);
    EXPECT_DOUBLE_EQ(bgm().fade_sub_volume, 0.05);
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        f.frames(1);
        EXPECT_NEAR(volumeOf(home), (21 - k) * 0.05, 1e-9);
        EXPECT_NEAR(volumeOf(quest), (k - 1) * 0.05, 1e-9);
        EXPECT_TRUE(bgm().fade_start_flag);
    }
    f.frames(1);
    EXPECT_FALSE(bgm().fade_start_flag);
    EXPECT_EQ(bgm().bgm_channel, quest);
    EXPECT_EQ(bgm().next_bgm_channel, 0);
    EXPECT_DOUBLE_EQ(volumeOf(quest), 1);
    EXPECT_FALSE(playing(home));
}

// A request is compared with the stored filename, and stop leaves that name in place. To start the
// same track again after a stop, the caller must clear filename first; the music then comes up on
// a new channel.
TEST_F(BgmPlayerTest, TheSameFileDoesNothingUntilItsNameIsReset) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int ch = bgm().bgm_channel;
    const int plays = f.p().audio().recording()->channel(ch).plays;
    bgm().loadPlay("sound/bgm_home.wav", 20);
    EXPECT_FALSE(bgm().fade_start_flag);
    EXPECT_EQ(f.p().audio().recording()->channel(ch).plays, plays);
    EXPECT_EQ(bgm().bgm_channel, ch);

    bgm().stop(25);
    f.frames(30);
    bgm().filename.clear();
    bgm().loadPlay("sound/bgm_home.wav", 0);
    EXPECT_NE(bgm().bgm_channel, ch);
    EXPECT_DOUBLE_EQ(volumeOf(bgm().bgm_channel), 1);
}

// The step is 1 / 25 = 0.04. Frame 1 still plays at full volume, so silence comes at frame 26: 1 -
// 25 * 0.04 = 0. The channel goes on playing at volume 0 and is not released.
TEST_F(BgmPlayerTest, StopFadesToSilenceAndKeepsTheTrack) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int ch = bgm().bgm_channel;
    bgm().stop(25);
    EXPECT_DOUBLE_EQ(bgm().fade_sub_volume, 0.04);
    EXPECT_DOUBLE_EQ(bgm().fade_end_volume, 0);
    for (int k = 1; k <= 26; ++k) {
        SCOPED_TRACE(k);
        f.frames(1);
        EXPECT_NEAR(volumeOf(ch), 1 - (k - 1) * 0.04, 1e-9);
    }
    EXPECT_FALSE(bgm().fade_start_flag);
    EXPECT_EQ(bgm().bgm_channel, ch);
    EXPECT_TRUE(playing(ch));
    EXPECT_EQ(bgm().filename, "sound/bgm_home.wav");
    // The default is 100 frames.
    bgm().stop();
    EXPECT_DOUBLE_EQ(bgm().fade_sub_volume, 0.01);
    EXPECT_EQ(bgm().fade_time, 100);
}

// The cross-fade starts the old track from full volume, not from the silence that stop left. Its
// first frame sets 1, and five more steps of 0.1 bring it to 0.5.
TEST_F(BgmPlayerTest, LoadPlayAfterStopFadesTheSilencedTrackOutOnceMore) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int home = bgm().bgm_channel;
    bgm().stop(10);
    f.frames(11);
    ASSERT_DOUBLE_EQ(volumeOf(home), 0);
    bgm().loadPlay("sound/bgm_quest.wav", 10);
    f.frames(1);
    EXPECT_DOUBLE_EQ(volumeOf(home), 1);
    f.frames(5);
    EXPECT_NEAR(volumeOf(home), 0.5, 1e-9);
}

TEST_F(BgmPlayerTest, MusicOffCrossFadesInSilence) {
    bgm().volume = 0;
    bgm().loadPlay("sound/bgm_home.wav", 0);
    bgm().loadPlay("sound/bgm_quest.wav", 20);
    // A 20-frame fade needs 21 frames, so 22 also cover the switch at its end. Channel 0 means no
    // track, which is why both lookups are guarded.
    for (int k = 0; k < 22; ++k) {
        f.frames(1);
        if (bgm().bgm_channel) {
            EXPECT_DOUBLE_EQ(volumeOf(bgm().bgm_channel), 0);
        }
        if (bgm().next_bgm_channel) {
            EXPECT_DOUBLE_EQ(volumeOf(bgm().next_bgm_channel), 0);
        }
    }
    EXPECT_EQ(bgm().filename, "sound/bgm_quest.wav");
    EXPECT_TRUE(playing(bgm().bgm_channel));
}

// With nothing to fade in, the current track itself moves to the next slot. It drops to 0 on the
// first frame, rises by 1 / 4 = 0.25 a frame, and returns to bgm_channel on the sixth. The
// filename becomes that of the missing file although the old music plays on.
TEST_F(BgmPlayerTest, AMissingFileDipsTheCurrentMusicAndBringsItBack) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int home = bgm().bgm_channel;
    bgm().loadPlay("sound/bgm_boss.wav", 4);
    EXPECT_EQ(bgm().bgm_channel, 0);
    EXPECT_EQ(bgm().next_bgm_channel, home);
    const double expected[] = {0, 0.25, 0.5, 0.75, 1};
    for (double v : expected) {
        f.frames(1);
        EXPECT_NEAR(volumeOf(home), v, 1e-9);
    }
    f.frames(1);
    EXPECT_EQ(bgm().bgm_channel, home);
    EXPECT_TRUE(playing(home));
    EXPECT_EQ(bgm().filename, "sound/bgm_boss.wav");

    // With no music at all nothing plays and nothing breaks.
    bgm().free();
    bgm().loadPlay("sound/bgm_result.wav", 20);
    f.frames(30);
    EXPECT_EQ(bgm().bgm_channel, 0);
    EXPECT_FALSE(bgm().fade_start_flag);
}

// After 5 of the 21 frames stop completes the switch before it starts its own fade: the new track
// becomes current and the old one ends without waiting for a frame. The stop fade then begins from
// full volume.
TEST_F(BgmPlayerTest, ANewRequestFinishesTheRunningFadeAtOnce) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int home = bgm().bgm_channel;
    bgm().loadPlay("sound/bgm_quest.wav", 20);
    const int quest = bgm().next_bgm_channel;
    f.frames(5);
    bgm().stop(10);
    EXPECT_EQ(bgm().bgm_channel, quest);
    EXPECT_FALSE(playing(home));
    f.frames(1);
    EXPECT_DOUBLE_EQ(volumeOf(quest), 1);
}

TEST_F(BgmPlayerTest, FreeStopsBothTracksAndForgetsTheFile) {
    bgm().loadPlay("sound/bgm_home.wav", 0);
    const int home = bgm().bgm_channel;
    bgm().loadPlay("sound/bgm_quest.wav", 20);
    const int quest = bgm().next_bgm_channel;
    f.frames(3);
    bgm().free();
    EXPECT_FALSE(playing(home));
    EXPECT_FALSE(playing(quest));
    EXPECT_EQ(bgm().filename, "");
    EXPECT_EQ(bgm().bgm_channel, 0);
    // 30 frames outlast the cancelled 20-frame fade, so a leftover step would show up here. The
    // same file can be loaded again because free emptied its name.
    f.frames(30);
    bgm().loadPlay("sound/bgm_quest.wav", 0);
    EXPECT_TRUE(playing(bgm().bgm_channel));
}

TEST(BgmVolumeFile, VolumeComesFromTheLocalFile) {
    struct Case {
        const char* content;  // nullptr: no file
        double volume;
    };
    // A missing file, an empty one and text that is not a number fall back to 1, while a stored 0
    // stays 0 and keeps the sound off.
    const Case cases[] = {{nullptr, 1}, {"", 1}, {"0", 0}, {"1", 1}, {"0.5", 0.5}, {"loud", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        platform::Platform p(testing::headlessConfig());
        if (c.content) {
            p.files().write("bgmVol", c.content, platform::BaseDir::Documents);
            p.files().write("seVol", c.content, platform::BaseDir::Documents);
        }
        // The volume files have to be written before Game is built, because the volumes are
        // checked right after construction.
        Game g(p, makeSetting());
        EXPECT_DOUBLE_EQ(g.bgm.volume, c.volume);
        EXPECT_DOUBLE_EQ(g.bgm.defVolume, 1);
        EXPECT_DOUBLE_EQ(g.sound.volume, c.volume);
    }
}

}  // namespace
}  // namespace game
