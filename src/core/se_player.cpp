/*
 * Loads sounds on demand and plays them from a cache keyed by path. The volume is read from the
 * "seVol" file once, at construction.
 */
#include "core/se_player.h"

#include <algorithm>

#include "platform/json.h"

namespace game {

double volumeFromFile(LocalFiles& files, const std::string& key) {
    const auto text = files.dataLoadSys(key);
    if (!text || text->empty()) return 1;
    // Text that is not a number counts as full volume; a number out of range is clamped, so "1.7"
    // gives 1.
    const auto number = platform::textToNumber(*text);
    if (!number) return 1;
    return std::clamp(*number, 0.0, 1.0);
}

SePlayer::SePlayer(platform::Audio& audio, LocalFiles& files)
    : volume(volumeFromFile(files, "seVol")), audio_(audio) {}

std::optional<int> SePlayer::play(const std::string& sound) {
    if (sound.empty()) return std::nullopt;
    auto it = cache_.find(sound);
    if (it == cache_.end()) {
        const platform::AudioTrack track = audio_.loadSound(sound);
        if (!track) return std::nullopt;
        it = cache_.emplace(sound, track).first;
    }
    const int channel = audio_.play(it->second, 0);
    if (channel == 0) return std::nullopt;
    // Set anew on each play, so a changed volume applies from the next sound on.
    audio_.setVolume(channel, volume);
    return channel;
}

void SePlayer::fadeOut(int channel, double time) {
    audio_.fadeOut(channel, time);
}

}  // namespace game
