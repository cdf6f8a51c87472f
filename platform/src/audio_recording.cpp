/*
 * Stands in for a sound device by working out from the clock what would be audible. load reads
 * only a WAV file's length, play notes the start time, and the slot then holds all the state of
 * its channel. Nothing runs in the background: settle marks a sound as ended when somebody asks,
 * so the query methods call it before reading a slot. silentWav builds files that the loader here
 * can measure.
 */
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/audio.h"
#include "platform/clock.h"

namespace platform {

namespace {

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Length of a RIFF WAVE file from its header; nothing when it is not one.
std::optional<double> wavDurationMs(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12)) return std::nullopt;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Stays 0 until a "fmt " chunk is read; a data chunk that comes first therefore yields no
    // length.
    std::uint32_t byteRate = 0;
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            byteRate = le32(fmt + 8);
            // 16 bytes of the chunk are already read, and chunks are padded to an even length. A
            // size of 18 skips 2 more bytes; a size of 17 also skips 2, one of them padding.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            // The data size is taken from the chunk header without reading the samples: 4000 bytes
            // at 8000 bytes per second last 500 ms.
            return static_cast<double>(size) * 1000.0 / byteRate;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) return std::nullopt;
    }
}

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

// One byte per sample at 8000 per second makes the sample count equal to the data size. For 250 ms
// that is 2000 samples, and the RIFF size field holds 2036: the 36 header bytes after that field
// plus the data. Negative lengths give an empty data chunk.
std::string RecordingAudioBackend::silentWav(double ms) {
    const std::uint32_t rate = 8000;
    const auto samples = static_cast<std::uint32_t>(std::max(0.0, ms) * rate / 1000.0);
    std::string s = "RIFF";
    put32(s, 36 + samples);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, 1);  // mono
    put32(s, rate);
    put32(s, rate);  // bytes per second
    put16(s, 1);     // block align
    put16(s, 8);     // bits per sample
    s += "data";
    put32(s, samples);
    s.append(samples, static_cast<char>(0x80));  // 8-bit silence
    return s;
}

// Turns a channel number from 1 up into its slot, or null when out of range; callers test for null
// instead of checking the number themselves.
RecordingAudioBackend::Slot* RecordingAudioBackend::slot(int channel) const {
    if (channel < 1 || channel > static_cast<int>(slots_.size())) return nullptr;
    return &slots_[static_cast<std::size_t>(channel - 1)];
}

void RecordingAudioBackend::settle(Slot& s) const {
    if (!s.playing) return;
    // Frame times are sums of 1000/60: a hair of slack keeps exact ends exact.
    const double now = clock_.nowMs() + 1e-6;
    // A finished fade ends the sound even if it loops forever or has play time left.
    if (s.fading && now >= s.fadeStartMs + s.fadeMs) {
        s.playing = false;
        s.fading = false;
        return;
    }
    // A 500 ms sound with loops 2 ends 1500 ms after its start. Negative loops skip this test and
    // run until stopped or faded.
    if (s.loops >= 0 && now >= s.startedMs + s.durationMs * (s.loops + 1)) {
        s.playing = false;
        s.fading = false;
    }
}

RecordingAudioBackend::ChannelState RecordingAudioBackend::channel(int channel) const {
    ChannelState out;
    Slot* s = slot(channel);
    if (!s) return out;
    settle(*s);
    out.playing = s->playing;
    out.file = s->file;
    out.loops = s->loops;
    // setVolume is the level that was asked for, while volume also includes the progress of a
    // running fade.
    out.setVolume = s->volume;
    out.volume = volume(channel);
    out.fading = s->fading;
    out.fadeStartMs = s->fadeStartMs;
    out.fadeMs = s->fadeMs;
    out.startedMs = s->startedMs;
    out.plays = s->plays;
    return out;
}

bool RecordingAudioBackend::load(std::uint64_t id, const std::filesystem::path& file, bool) {
    auto duration = wavDurationMs(file);
    if (!duration) return false;
    tracks_[id] = Track{file.string(), *duration};
    return true;
}

void RecordingAudioBackend::dispose(std::uint64_t id) {
    for (auto& s : slots_)
        if (s.track == id) {
            // Only the playing state and the track link are cleared; file, loops and the play
            // count stay readable through channel().
            s.playing = false;
            s.fading = false;
            s.track = 0;
        }
    tracks_.erase(id);
}

bool RecordingAudioBackend::play(int channel, std::uint64_t id, int loops) {
    Slot* s = slot(channel);
    auto t = tracks_.find(id);
    if (!s || t == tracks_.end()) return false;
    // Restarts the slot whatever it was doing. The volume is left alone, so a level set earlier
    // applies to the new sound.
    s->playing = true;
    s->track = id;
    s->file = t->second.file;
    s->loops = loops;
    s->durationMs = t->second.durationMs;
    s->startedMs = clock_.nowMs();
    s->fading = false;
    ++s->plays;
    return true;
}

void RecordingAudioBackend::stop(int channel) {
    if (Slot* s = slot(channel)) {
        s->playing = false;
        s->fading = false;
    }
}

void RecordingAudioBackend::setVolume(int channel, double volume) {
    if (Slot* s = slot(channel)) s->volume = volume;
}

double RecordingAudioBackend::volume(int channel) const {
    Slot* s = slot(channel);
    if (!s) return 0;
    settle(*s);
    if (!s->fading) return s->volume;
    // fadeMs is above zero here because fadeOut stops at once for other values. With volume 0.8,
    // 100 ms into a 400 ms fade, t is 0.25 and the result 0.6.
    const double t = (clock_.nowMs() - s->fadeStartMs) / s->fadeMs;
    return s->volume * std::clamp(1.0 - t, 0.0, 1.0);
}

void RecordingAudioBackend::fadeOut(int channel, double ms) {
    Slot* s = slot(channel);
    if (!s) return;
    // Settling first keeps a sound that has already run out from being given a fade.
    settle(*s);
    if (!s->playing || s->fading) return;  // a running fade keeps its pace
    if (ms <= 0) {
        stop(channel);
        return;
    }
    s->fading = true;
    s->fadeStartMs = clock_.nowMs();
    s->fadeMs = ms;
}

bool RecordingAudioBackend::isPlaying(int channel) const {
    Slot* s = slot(channel);
    if (!s) return false;
    settle(*s);
    return s->playing;
}

}  // namespace platform
