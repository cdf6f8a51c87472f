#pragma once

#include <string>

#include "core/local_files.h"
#include "platform/audio.h"
#include "platform/platform.h"

namespace game {

// The music player: one looping track at a time from the documents folder,
// changed with a linear cross-fade counted in frames.
class BgmPlayer {
  public:
    BgmPlayer(platform::Platform& platform, platform::Audio& audio, LocalFiles& files);
    ~BgmPlayer();
    BgmPlayer(const BgmPlayer&) = delete;
    BgmPlayer& operator=(const BgmPlayer&) = delete;

    // Plays the file as the looping music, cross-fading from the current
    // track over the frames (0 switches at once). Nothing happens when the
    // file is the last one asked for.
    void loadPlay(const std::string& file, int frames = 20);
    // Fades the current music to silence over the frames; the track keeps
    // playing at volume 0.
    void stop(int frames = 100);
    // Stops and releases both tracks; the next loadPlay starts any file.
    void free();

    // The volume the sound options restore.
    double defVolume = 1;
    // 0 to 1; the sound options write it and set `bgm_channel`'s volume.
    double volume = 1;

    platform::AudioTrack bgm;
    int bgm_channel = 0;  // 0: none
    platform::AudioTrack next_bgm;
    int next_bgm_channel = 0;

    int fade_time = 0;
    double fade_end_volume = 0;
    double fade_sub_volume = 0;
    bool fade_start_flag = false;

    // The file of the last loadPlay; empty at the start and after free.
    std::string filename;

  private:
    void beginFade(int frames, double endVolume);
    void fadeStep();
    // Ends a running fade at once.
    void fadeEnd();
    void stopStepping();

    platform::Platform& platform_;
    platform::Audio& audio_;
    platform::Subscription listener_;  // the fade's per-frame step while it runs
};

}  // namespace game
