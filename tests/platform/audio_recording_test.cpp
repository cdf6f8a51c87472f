// Audio through the recording backend, whose channels follow the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "platform/platform.h"

namespace platform {
namespace {

// GoogleTest builds this fixture afresh for each test, so channel numbers start again from 1.
// Sounds end and fades move only as a test steps frames of the platform's clock, 60 to the second.
class AudioRecordingTest : public ::testing::Test {
  protected:
    AudioRecordingTest() {
        p.files().makeDir("sound", BaseDir::Documents);
        // 500 ms of silence: 30 frames.
        p.files().write("sound/click.wav", RecordingAudioBackend::silentWav(500),
                        BaseDir::Documents);
        p.files().write("sound/bgm_home.wav", RecordingAudioBackend::silentWav(2000),
                        BaseDir::Documents);
        p.files().write("sound/broken.wav", "not a wave file", BaseDir::Documents);
    }
    Platform p;
    // Declared after p because it is given p's files and clock, and so is also destroyed before p.
    // The WAV files are written later, in the constructor body, so they need only exist when a
    // test loads them.
    Audio audio{p.files(), p.clock(), AudioBackendChoice::Recording, false};
};

// A failed load gives a track that tests false. Playing an empty track returns 0, which means no
// channel, as channels count from 1.
TEST_F(AudioRecordingTest, MissingOrBrokenFilesGiveNothing) {
    EXPECT_FALSE(audio.loadSound("sound/none.wav"));
    EXPECT_FALSE(audio.loadStream("sound/broken.wav"));
    // A path that climbs with ".." gives nothing, though the plain path to the click loads below.
    EXPECT_FALSE(audio.loadSound("../sound/click.wav"));
    EXPECT_EQ(audio.play(AudioTrack{}), 0);
    EXPECT_TRUE(audio.loadSound("sound/click.wav"));
    EXPECT_STREQ(audio.backendName(), "recording");
}

TEST_F(AudioRecordingTest, ASoundPlayedOnceEndsByItself) {
    auto click = audio.loadSound("sound/click.wav");
    const int ch = audio.play(click);
    ASSERT_EQ(ch, 1);
    EXPECT_TRUE(audio.isPlaying(ch));
    EXPECT_EQ(audio.findFreeChannel(), 2);
    // 29 frames are about 483 ms, short of the click's 500 ms. The 30th frame reaches the end and
    // frees channel 1, again the lowest free one.
    p.stepFrames(29);
    EXPECT_TRUE(audio.isPlaying(ch));
    p.stepFrame();
    EXPECT_FALSE(audio.isPlaying(ch));
    EXPECT_EQ(audio.findFreeChannel(), 1);
}

// The count is of extra plays: 0 lasts 30 frames, 2 lasts 3 x 30 = 90, and -1 repeats until
// stopped.
TEST_F(AudioRecordingTest, LoopCountsPlayTheSoundThatManyMoreTimes) {
    auto click = audio.loadSound("sound/click.wav");
    struct Case {
        int loops;
        int framesPlaying;  // 0: for ever
    };
    for (const Case c : {Case{0, 30}, Case{2, 90}, Case{-1, 0}}) {
        SCOPED_TRACE(c.loops);
        const int ch = audio.play(click, c.loops);
        const auto state = audio.recording()->channel(ch);
        EXPECT_EQ(state.loops, c.loops);
        EXPECT_NE(state.file.find("click.wav"), std::string::npos);
        if (c.framesPlaying == 0) {
            // 600 frames are 10 seconds, twenty lengths of the click. The stop below is what makes
            // the shared check after the branches hold.
            p.stepFrames(600);
            EXPECT_TRUE(audio.isPlaying(ch));
            audio.stop(ch);
        } else {
            p.stepFrames(c.framesPlaying - 1);
            EXPECT_TRUE(audio.isPlaying(ch));
            p.stepFrame();
        }
        EXPECT_FALSE(audio.isPlaying(ch));
    }
}

// One track can play on two channels, each with its own volume. 7 becomes 1.0 and -1 becomes 0.0;
// channel numbers outside 1 to kChannels read as 0.0.
TEST_F(AudioRecordingTest, VolumeIsPerChannelAndClamped) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    const int a = audio.play(music, -1);
    const int b = audio.play(music, -1);
    ASSERT_NE(a, b);
    audio.setVolume(a, 0.25);
    audio.setVolume(b, 7);
    EXPECT_DOUBLE_EQ(audio.volume(a), 0.25);
    EXPECT_DOUBLE_EQ(audio.volume(b), 1.0);
    audio.setVolume(b, -1);
    EXPECT_DOUBLE_EQ(audio.volume(b), 0.0);
    EXPECT_DOUBLE_EQ(audio.volume(0), 0.0);
    EXPECT_DOUBLE_EQ(audio.volume(Audio::kChannels + 1), 0.0);
}

TEST_F(AudioRecordingTest, FadeLowersTheVolumeLinearlyThenStops) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    const int ch = audio.play(music, -1);
    audio.setVolume(ch, 0.8);
    audio.fadeOut(ch, 1000);  // 60 frames
    EXPECT_DOUBLE_EQ(audio.volume(ch), 0.8);
    p.stepFrames(15);
    EXPECT_NEAR(audio.volume(ch), 0.6, 1e-9);
    // 100 ms would be over in 6 frames, but the first fade goes on: 0.8 x 45/60 = 0.6 after 15
    // frames, 0.8 x 30/60 = 0.4 after 30.
    audio.fadeOut(ch, 100);  // a running fade keeps its pace
    p.stepFrames(15);
    EXPECT_NEAR(audio.volume(ch), 0.4, 1e-9);
    EXPECT_TRUE(audio.recording()->channel(ch).fading);
    // This makes 59 frames of the 60, so the channel still plays; the next one stops it.
    p.stepFrames(29);
    EXPECT_TRUE(audio.isPlaying(ch));
    p.stepFrame();
    EXPECT_FALSE(audio.isPlaying(ch));
    // The channel gets its volume back for what plays next, as the mixer does.
    EXPECT_DOUBLE_EQ(audio.volume(ch), 0.8);
}

TEST_F(AudioRecordingTest, FadeOfZeroStopsAtOnceAndSilentChannelsIgnoreFades) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    const int ch = audio.play(music, -1);
    // No frame is stepped here, so a zero fade has to stop the channel within the call itself.
    audio.fadeOut(ch, 0);
    EXPECT_FALSE(audio.isPlaying(ch));
    audio.fadeOut(ch, 500);
    EXPECT_FALSE(audio.recording()->channel(ch).fading);
}

TEST_F(AudioRecordingTest, DisposeStopsWhatPlaysTheTrack) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    auto click = audio.loadSound("sound/click.wav");
    const int a = audio.play(music, -1);
    const int b = audio.play(click, -1);
    // Only channels playing this track stop; the click plays on. The disposed handle can still be
    // passed to play, which returns 0.
    audio.dispose(music);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_TRUE(audio.isPlaying(b));
    EXPECT_EQ(audio.play(music), 0);
}

TEST_F(AudioRecordingTest, PlayOnAChosenChannelReplacesWhatItPlayed) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    auto click = audio.loadSound("sound/click.wav");
    EXPECT_EQ(audio.play(music, -1, 5), 5);
    EXPECT_EQ(audio.play(click, 0, 5), 5);
    const auto state = audio.recording()->channel(5);
    EXPECT_NE(state.file.find("click.wav"), std::string::npos);
    // The count is of starts on the channel, whatever the track: one for the music, one for the
    // click.
    EXPECT_EQ(state.plays, 2);
    // An impossible channel gives 0 rather than falling back to a free one.
    EXPECT_EQ(audio.play(click, 0, 99), 0);
}

TEST_F(AudioRecordingTest, AllChannelsBusyLeavesNoFreeOne) {
    auto music = audio.loadStream("sound/bgm_home.wav");
    // Endless loops keep every channel taken, and channels fill in order from 1. A further play
    // returns 0 and takes over no busy channel.
    for (int i = 1; i <= Audio::kChannels; ++i) EXPECT_EQ(audio.play(music, -1), i);
    EXPECT_EQ(audio.findFreeChannel(), 0);
    EXPECT_EQ(audio.play(music), 0);
}

// The mixer on SDL's dummy output (no sound card needed).
TEST(AudioMixerTest, PlaysOnTheMixerWhenADeviceOpens) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable must be set before Audio is built, as SDL reads it when it opens its
    // audio.
    Platform p;
    p.files().write("click.wav", RecordingAudioBackend::silentWav(2000), BaseDir::Documents);
    Audio audio(p.files(), p.clock(), AudioBackendChoice::Mixer, true);
    auto click = audio.loadSound("click.wav");
    ASSERT_TRUE(click);
    EXPECT_STREQ(audio.backendName(), "mixer");
    // No virtual frames are stepped here, so the endless loop keeps the sound from running out
    // before the checks.
    const int ch = audio.play(click, -1);
    ASSERT_GT(ch, 0);
    EXPECT_TRUE(audio.isPlaying(ch));
    audio.setVolume(ch, 0.5);
    EXPECT_DOUBLE_EQ(audio.volume(ch), 0.5);
    audio.stop(ch);
    EXPECT_FALSE(audio.isPlaying(ch));
    EXPECT_FALSE(audio.loadSound("missing.wav"));
    ::unsetenv("SDL_AUDIODRIVER");
}

// SDL cannot open a driver it does not know, so the Auto choice ends up on the recording backend,
// where sounds still load.
TEST(AudioMixerTest, FallsBackToRecordingWithoutADevice) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Platform p;
    p.files().write("click.wav", RecordingAudioBackend::silentWav(100), BaseDir::Documents);
    Audio audio(p.files(), p.clock(), AudioBackendChoice::Auto, true);
    EXPECT_TRUE(audio.loadSound("click.wav"));
    EXPECT_STREQ(audio.backendName(), "recording");
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace platform
