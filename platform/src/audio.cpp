/*
 * Keeps the table of loaded sounds and steers playback on channels numbered from 1, while a
 * backend either plays them or only records what would have played. The first load opens the
 * device, and every load resolves a path, takes a new id and enters it in tracks_ once the backend
 * accepts it. play and dispose ignore ids that are not in that table. Channel 0 is special: passed
 * to play it asks for a free channel, and returned from play it means nothing started.
 */
#include "platform/audio.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"

namespace platform {

static_assert(Audio::kChannels == 32, "the recording backend keeps 32 channels");

Audio::Audio(const Files& files, const Clock& clock, std::unique_ptr<AudioBackend> backend)
    : files_(files), clock_(clock), backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>(clock_);
}

Audio::Audio(const Files& files, const Clock& clock, AudioBackendChoice choice, bool desktop)
    : Audio(files, clock,
            choice == AudioBackendChoice::Mixer || (choice == AudioBackendChoice::Auto && desktop)
                ? makeMixerAudioBackend()
                : std::make_unique<RecordingAudioBackend>(clock)) {}

Audio::~Audio() {
    // Channels are silenced before any sound is released, so nothing is still playing when its
    // data goes away.
    for (int ch = 1; ch <= kChannels; ++ch) backend_->stop(ch);
    for (const auto& [id, path] : tracks_) backend_->dispose(id);
}

RecordingAudioBackend* Audio::recording() {
    return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

AudioTrack Audio::load(const std::string& path, BaseDir base, bool stream) {
    if (!opened_) {
        // Set before the attempt, so opening is tried once and a failure is not repeated on each
        // load.
        opened_ = true;
        if (!backend_->open()) {
            // The device is opened lazily, so nothing was loaded on it yet.
            Log::get().once(LogLevel::Warn, "audio.open",
                            "audio device could not be opened; sounds are recorded, not played");
            // The load in progress carries on below with the replacement, so the caller still gets
            // a usable track.
            backend_ = std::make_unique<RecordingAudioBackend>(clock_);
        }
    }
    auto full = files_.resolve(path, base);
    if (!full) return {};
    // The id is used up even when the backend then refuses the file; gaps in the numbering are
    // harmless.
    const std::uint64_t id = nextId_++;
    if (!backend_->load(id, *full, stream)) {
        Log::get().once(LogLevel::Warn, "audio.load." + path, "sound could not be loaded: " + path);
        return {};
    }
    tracks_[id] = path;
    return AudioTrack{id};
}

AudioTrack Audio::loadSound(const std::string& path, BaseDir base) {
    return load(path, base, false);
}

AudioTrack Audio::loadStream(const std::string& path, BaseDir base) {
    return load(path, base, true);
}

void Audio::dispose(AudioTrack track) {
    auto it = tracks_.find(track.id);
    if (it == tracks_.end()) return;
    backend_->dispose(track.id);
    tracks_.erase(it);
}

int Audio::findFreeChannel() const {
    for (int ch = 1; ch <= kChannels; ++ch)
        if (!backend_->isPlaying(ch)) return ch;
    return 0;
}

int Audio::play(AudioTrack track, int loops, int channel) {
    if (!tracks_.count(track.id)) return 0;
    if (channel == 0) channel = findFreeChannel();
    if (!valid(channel)) return 0;
    // 0 plays once and 2 plays three times; any negative count becomes -1, which repeats until
    // stopped.
    if (loops < -1) loops = -1;
    return backend_->play(channel, track.id, loops) ? channel : 0;
}

void Audio::stop(int channel) {
    if (valid(channel)) backend_->stop(channel);
}

void Audio::setVolume(int channel, double volume) {
    if (valid(channel)) backend_->setVolume(channel, std::clamp(volume, 0.0, 1.0));
}

double Audio::volume(int channel) const {
    return valid(channel) ? backend_->volume(channel) : 0;
}

void Audio::fadeOut(int channel, double ms) {
    if (valid(channel)) backend_->fadeOut(channel, ms);
}

bool Audio::isPlaying(int channel) const {
    return valid(channel) && backend_->isPlaying(channel);
}

}  // namespace platform
