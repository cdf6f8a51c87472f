/*
 * Plays one piece of music at a time and changes pieces with a volume ramp stepped once a frame.
 * loadPlay and stop first finish a running fade through fadeEnd; beginFade then sets up the new
 * ramp and subscribes to frames, and fadeStep runs it until fadeEnd makes next_bgm the current
 * track.
 */
#include "core/bgm_player.h"

#include "core/se_player.h"

namespace game {

BgmPlayer::BgmPlayer(platform::Platform& platform, platform::Audio& audio, LocalFiles& files)
    : volume(volumeFromFile(files, "bgmVol")), platform_(platform), audio_(audio) {}

BgmPlayer::~BgmPlayer() {
    stopStepping();
}

void BgmPlayer::loadPlay(const std::string& file, int frames) {
    if (file == filename) return;
    filename = file;
    fadeEnd();

    const platform::AudioTrack track = audio_.loadStream(file);
    const int channel = track ? audio_.play(track, -1) : 0;
    if (channel != 0) {
        audio_.setVolume(channel, 0);
        next_bgm = track;
        next_bgm_channel = channel;
    } else {
        if (track) audio_.dispose(track);
        // Not loaded (not downloaded yet): the current music dips to
        // silence and comes back with the fade.
        next_bgm = bgm;
        // The current track moves to the next slot and bgm is emptied, so fadeEnd takes it back
        // without disposing of it.
        next_bgm_channel = bgm_channel;
        bgm = {};
        bgm_channel = 0;
    }
    beginFade(frames, volume);
}

void BgmPlayer::stop(int frames) {
    fadeEnd();
    beginFade(frames, 0);
}

void BgmPlayer::free() {
    stopStepping();
    fade_start_flag = false;
    if (bgm) audio_.dispose(bgm);
    if (next_bgm) audio_.dispose(next_bgm);
    bgm = {};
    next_bgm = {};
    bgm_channel = 0;
    next_bgm_channel = 0;
    filename.clear();
}

void BgmPlayer::beginFade(int frames, double endVolume) {
    fade_start_flag = true;
    if (frames <= 0) {
        // Zero frames switch at once: the fade is set up and finished.
        fade_time = 0;
        fade_end_volume = endVolume;
        fade_sub_volume = 0;
        fadeEnd();
        return;
    }
    fade_time = frames;
    fade_end_volume = endVolume;
    // With volume 1 and 20 frames the step is 0.05: the falling volume runs 1, 0.95 and so on to 0
    // while fade_time counts from 20 to 0.
    fade_sub_volume = volume / frames;
    if (!listener_) {
        listener_ = platform_.subscribeFrame([this](const platform::FrameEvent&) { fadeStep(); });
    }
}

void BgmPlayer::fadeStep() {
    if (!fade_start_flag) return;
    const double falling = fade_sub_volume * fade_time;
    if (fade_end_volume == 0) {
        if (bgm_channel != 0) audio_.setVolume(bgm_channel, falling);
    } else {
        if (bgm_channel != 0) audio_.setVolume(bgm_channel, falling);
        if (next_bgm_channel != 0) audio_.setVolume(next_bgm_channel, fade_end_volume - falling);
    }
    if (fade_time <= 0) {
        fadeEnd();
        return;
    }
    --fade_time;
}

void BgmPlayer::fadeEnd() {
    if (!fade_start_flag) return;
    // Cleared first, so that a second call finds no fade to end.
    fade_start_flag = false;
    stopStepping();
    if (bgm_channel != 0) audio_.setVolume(bgm_channel, 0);
    if (next_bgm) {
        // Takes `volume`, not fade_end_volume, so a change made during the fade counts.
        if (next_bgm_channel != 0) audio_.setVolume(next_bgm_channel, volume);
        if (bgm && bgm != next_bgm) audio_.dispose(bgm);
        bgm = next_bgm;
        bgm_channel = next_bgm_channel;
        next_bgm = {};
        next_bgm_channel = 0;
    }
}

void BgmPlayer::stopStepping() {
    listener_.reset();
}

}  // namespace game
