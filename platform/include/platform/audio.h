#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {

class Clock;
class Files;

// A loaded sound or stream; empty when loading failed.
struct AudioTrack {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const AudioTrack&) const = default;
};

enum class AudioBackendChoice {
    Auto,       // the mixer with the SDL backend, recording when headless
    Recording,  // no sound; state kept for tests
    Mixer,      // SDL2_mixer
};

// Channels are numbered from 1 to Audio::kChannels.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Prepares the output; false when there is none (the service then records instead).
    virtual bool open() { return true; }
    virtual bool load(std::uint64_t id, const std::filesystem::path& file, bool stream) = 0;
    virtual void dispose(std::uint64_t id) = 0;
    virtual bool play(int channel, std::uint64_t id, int loops) = 0;
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, double volume) = 0;
    virtual double volume(int channel) const = 0;
    virtual void fadeOut(int channel, double ms) = 0;
    virtual bool isPlaying(int channel) const = 0;
};

// Headless audio: nothing is heard, but every channel's state is kept and
// advances with the virtual clock. A sound's length is read from its WAV
// header, so a sound played once stops by itself; only WAV files load.
//
// A fade takes the channel's volume linearly from its level to 0 over the
// given time and then stops the channel, which gets its volume back (as the
// mixer does).
class RecordingAudioBackend : public AudioBackend {
  public:
    explicit RecordingAudioBackend(const Clock& clock) : clock_(clock) {}

    struct ChannelState {
        bool playing = false;
        std::string file;      // full path of what it plays or last played
        int loops = 0;         // -1 for ever
        double volume = 1;     // as heard now (a fade lowers it)
        double setVolume = 1;  // as last set
        bool fading = false;
        double fadeStartMs = 0, fadeMs = 0;
        double startedMs = 0;
        int plays = 0;  // how many times play() started on this channel
    };
    ChannelState channel(int channel) const;

    // A silent 8-bit mono WAV of the given length (for test fixtures).
    static std::string silentWav(double ms);

    const char* name() const override { return "recording"; }
    bool load(std::uint64_t id, const std::filesystem::path& file, bool stream) override;
    void dispose(std::uint64_t id) override;
    bool play(int channel, std::uint64_t id, int loops) override;
    void stop(int channel) override;
    void setVolume(int channel, double volume) override;
    double volume(int channel) const override;
    void fadeOut(int channel, double ms) override;
    bool isPlaying(int channel) const override;

  private:
    struct Track {
        std::string file;
        double durationMs = 0;
    };
    struct Slot {
        bool playing = false;
        std::uint64_t track = 0;
        std::string file;
        int loops = 0;
        double volume = 1;
        double durationMs = 0;
        double startedMs = 0;
        bool fading = false;
        double fadeStartMs = 0, fadeMs = 0;
        int plays = 0;
    };
    // Stops a channel whose sound or fade has ended by now.
    void settle(Slot& s) const;
    Slot* slot(int channel) const;

    const Clock& clock_;
    std::map<std::uint64_t, Track> tracks_;
    mutable std::array<Slot, 32> slots_{};
};

// SDL2_mixer. The device is opened with the first load; when it cannot be
// opened, the service falls back to recording. Streams are decoded whole,
// since two of them must play on channels at once for a cross-fade.
std::unique_ptr<AudioBackend> makeMixerAudioBackend();

// Sounds and streams from a folder (the documents folder by default),
// played on numbered channels.
class Audio {
  public:
    static constexpr int kChannels = 32;

    Audio(const Files& files, const Clock& clock, std::unique_ptr<AudioBackend> backend);
    // Picks the backend: Auto means the mixer when `desktop` is true.
    Audio(const Files& files, const Clock& clock, AudioBackendChoice choice, bool desktop);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Nothing when the file is missing or cannot be decoded.
    AudioTrack loadSound(const std::string& path, BaseDir base = BaseDir::Documents);
    AudioTrack loadStream(const std::string& path, BaseDir base = BaseDir::Documents);
    // Stops the channels playing it and releases it.
    void dispose(AudioTrack track);

    // A channel that plays nothing, or 0 when all are busy.
    int findFreeChannel() const;
    // Plays on the channel (0: a free one); loops -1 plays for ever, 0 once,
    // n plays n + 1 times. Returns the channel, or 0 when nothing plays.
    int play(AudioTrack track, int loops = 0, int channel = 0);
    void stop(int channel);
    // Volume 0-1 (clamped); it applies at once to what the channel plays.
    void setVolume(int channel, double volume);
    double volume(int channel) const;
    // Fades what the channel plays to silence over the time, then stops it.
    void fadeOut(int channel, double ms);
    bool isPlaying(int channel) const;

    const char* backendName() const { return backend_->name(); }
    // The recording backend's state, when it is the one in use.
    RecordingAudioBackend* recording();

  private:
    AudioTrack load(const std::string& path, BaseDir base, bool stream);
    bool valid(int channel) const { return channel >= 1 && channel <= kChannels; }

    const Files& files_;
    const Clock& clock_;
    std::unique_ptr<AudioBackend> backend_;
    bool opened_ = false;
    std::map<std::uint64_t, std::string> tracks_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
