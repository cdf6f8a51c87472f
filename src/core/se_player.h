#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/local_files.h"
#include "platform/audio.h"

namespace game {

// The sound-effect player: each sound is loaded from the documents folder
// on first use and kept, then played once on a free channel.
class SePlayer {
  public:
    SePlayer(platform::Audio& audio, LocalFiles& files);

    // Plays the sound once at `volume` and returns its channel; nothing
    // without a path, or when the sound cannot be loaded (not yet
    // downloaded) or no channel is free.
    std::optional<int> play(const std::string& sound);
    // Fades the channel out over the time and stops it.
    void fadeOut(int channel, double time = 1000);

    // 0 to 1; the sound options write it.
    double volume = 1;

  private:
    platform::Audio& audio_;
    // Filled on first use and never emptied. A sound that failed to load is
    // not kept, so that it plays once the download has brought it.
    std::map<std::string, platform::AudioTrack> cache_;
};

// The volume kept in a local file: its number when the file holds a
// non-empty text, else 1; kept within 0 to 1.
double volumeFromFile(LocalFiles& files, const std::string& key);

}  // namespace game
