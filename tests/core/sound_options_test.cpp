// The sound switches: what each press saves and what the players hear at once.
#include "core/sound_options.h"

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace game {
namespace {

using testing::GameFixture;

class SoundOptionsTest : public ::testing::Test {
  protected:
    // The music file has to be in the documents folder before a test plays it, and a silent
    // recording is enough to give the player a channel.
    SoundOptionsTest() {
        auto& files = f.p().files();
        files.makeDir("sound", platform::BaseDir::Documents);
        files.write("sound/bgm_home.wav", platform::RecordingAudioBackend::silentWav(2000),
                    platform::BaseDir::Documents);
        group = f.gm().front_ui()->newGroup();
    }
    // Both switches lie at the height y = 250, so x alone selects one: 110 hits the effect switch
    // and 210 the music switch.
    void press(double x) {
        f.p().injectTap(x, 250);
        f.frames(8);
    }
    std::optional<std::string> saved(const char* key) { return f.game().files.dataLoadSys(key); }
    // Children count from 1, and the first child of a switch is its picture. The cast is
    // unchecked, so that order has to hold.
    std::string switchImage(const std::shared_ptr<platform::Group>& sw) {
        return std::static_pointer_cast<platform::Image>(sw->child(1))->path();
    }

    GameFixture f;
    std::shared_ptr<platform::Group> group;
};

TEST_F(SoundOptionsTest, EffectSwitchSavesAndFlips) {
    auto opts = makeOption(f.game(), group, 240);
    EXPECT_EQ(switchImage(opts->setSE), "image/ui/button_se_on.png");
    press(110);
    EXPECT_EQ(f.game().sound.volume, 0);
    EXPECT_EQ(saved("seVol"), "0");
    EXPECT_EQ(switchImage(opts->setSE), "image/ui/button_se_off.png");
    press(110);
    EXPECT_EQ(f.game().sound.volume, 1);
    EXPECT_EQ(saved("seVol"), "1");
    // The effect player reads the file at start: a new run hears what was saved.
    press(110);
    EXPECT_EQ(volumeFromFile(f.game().files, "seVol"), 0);
}

TEST_F(SoundOptionsTest, MusicSwitchChangesThePlayingChannelAtOnce) {
    BgmPlayer& bgm = f.game().bgm;
    bgm.loadPlay("sound/bgm_home.wav", 0);
    f.frames(2);
    // Without a playing channel the volume checks below would prove nothing, so the test stops
    // here if the music did not start.
    ASSERT_NE(bgm.bgm_channel, 0);
    auto opts = makeOption(f.game(), group, 240);
    press(210);
    EXPECT_EQ(bgm.volume, 0);
    // The backend's channel is asked as well as the player's own field, because a changed field
    // alone would not be heard until the next song.
    EXPECT_EQ(f.p().audio().volume(bgm.bgm_channel), 0);
    EXPECT_EQ(saved("bgmVol"), "0");
    EXPECT_EQ(switchImage(opts->setBGM), "image/ui/button_bgm_off.png");
    press(210);
    EXPECT_EQ(bgm.volume, bgm.defVolume);
    EXPECT_EQ(f.p().audio().volume(bgm.bgm_channel), 1);
    EXPECT_EQ(saved("bgmVol"), "1");
    // Opened again, the panel shows the saved state.
    press(210);
    // The old panel is removed first, so the picture checked next belongs to a switch built from
    // the saved state and not to one that was pressed.
    group->removeAll();
    opts = makeOption(f.game(), group, 240);
    EXPECT_EQ(switchImage(opts->setBGM), "image/ui/button_bgm_off.png");
}

}  // namespace
}  // namespace game
