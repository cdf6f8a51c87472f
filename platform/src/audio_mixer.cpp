/*
 * Plays sounds through SDL_mixer behind the AudioBackend interface. open brings up the SDL audio
 * subsystem and then the mixer; until it succeeds, load and play return false and the other device
 * calls are skipped. Loaded chunks are owned here by id and freed on dispose or destruction.
 * Channels arrive counted from 1 and are shifted down by one for SDL_mixer, which counts from 0.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform {

namespace {

class MixerAudioBackend : public AudioBackend {
  public:
    // The array itself starts at zero, which would leave every channel mute until its volume was
    // set.
    MixerAudioBackend() { volumes_.fill(1.0); }
    ~MixerAudioBackend() override {
        // Without a successful open there are no chunks and no subsystem reference to give back.
        if (!opened_) return;
        Mix_HaltChannel(-1);
        // Chunks must be freed while the mixer is still open, hence before Mix_CloseAudio.
        for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    const char* name() const override { return "mixer"; }

    bool open() override {
        if (opened_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarn(std::string("SDL audio: ") + SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logWarn(std::string("SDL_mixer: ") + Mix_GetError());
            // Gives back the reference taken above, since the destructor skips its cleanup when
            // opened_ is false.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(Audio::kChannels);
        opened_ = true;
        return true;
    }

    // The stream flag is ignored: either way the whole file is read into one chunk.
    bool load(std::uint64_t id, const std::filesystem::path& file, bool) override {
        if (!opened_) return false;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) return false;
        chunks_[id] = chunk;
        return true;
    }

    void dispose(std::uint64_t id) override {
        auto it = chunks_.find(id);
        if (it == chunks_.end()) return;
        // Halts the channels playing it.
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }

    bool play(int channel, std::uint64_t id, int loops) override {
        auto it = chunks_.find(id);
        if (!opened_ || it == chunks_.end()) return false;
        const int ch = channel - 1;
        Mix_HaltChannel(ch);
        // Applies the remembered volume, which may have been set before the device was opened.
        Mix_Volume(ch, toMixer(volumes_[static_cast<std::size_t>(ch)]));
        return Mix_PlayChannel(ch, it->second, loops) == ch;
    }

    void stop(int channel) override {
        if (opened_) Mix_HaltChannel(channel - 1);
    }

    void setVolume(int channel, double volume) override {
        // Remembered even while closed, so volume() answers and play can apply it later.
        volumes_[static_cast<std::size_t>(channel - 1)] = volume;
        if (opened_) Mix_Volume(channel - 1, toMixer(volume));
    }

    double volume(int channel) const override {
        return volumes_[static_cast<std::size_t>(channel - 1)];
    }

    void fadeOut(int channel, double ms) override {
        if (!opened_) return;
        if (ms <= 0) {
            Mix_HaltChannel(channel - 1);
            return;
        }
        Mix_FadeOutChannel(channel - 1, static_cast<int>(std::lround(ms)));
    }

    bool isPlaying(int channel) const override { return opened_ && Mix_Playing(channel - 1) != 0; }

  private:
    // Maps 0 to 1 onto the mixer's integer scale of 0 to 128, rounding to the nearest step: 0.5
    // gives 64.
    static int toMixer(double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
    }

    bool opened_ = false;
    std::map<std::uint64_t, Mix_Chunk*> chunks_;
    std::array<double, Audio::kChannels> volumes_{};
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend() {
    return std::make_unique<MixerAudioBackend>();
}

}  // namespace platform
