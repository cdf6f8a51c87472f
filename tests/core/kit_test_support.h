#pragma once

// Shared fixtures of the drawing-kit tests: a temporary resource and
// documents folder, PNG files written without any image library, and a
// headless platform on them.

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/image_load.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace game::testing {

// A fresh temporary folder, removed when it goes.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("kit-test") {}
};

namespace detail {

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

inline void chunk(std::vector<std::uint8_t>& out, const char* type,
                  const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

}  // namespace detail

// A flat RGBA PNG (stored, uncompressed deflate blocks).
inline bool writeSolidPng(const std::filesystem::path& file, int w, int h,
                          std::array<std::uint8_t, 4> rgba) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) raw.insert(raw.end(), rgba.begin(), rgba.end());
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    detail::put32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    detail::put32(ihdr, static_cast<std::uint32_t>(w));
    detail::put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    detail::chunk(png, "IHDR", ihdr);
    detail::chunk(png, "IDAT", z);
    detail::chunk(png, "IEND", {});
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(f);
}

// A headless platform on fresh folders, with the white stand-in image.
class KitPlatform {
  public:
    KitPlatform() {
        writeSolidPng(resources() / "image/ui/white.png", 8, 8, {255, 255, 255, 255});
        platform::PlatformConfig config;
        config.resourceDir = resources();
        config.documentsDir = documents();
        platform_ = std::make_unique<platform::Platform>(config);
    }
    std::filesystem::path resources() const { return dir_.path() / "res"; }
    std::filesystem::path documents() const { return dir_.path() / "docs"; }
    platform::Platform& platform() { return *platform_; }
    DrawEnv env(DeviceKind device = DeviceKind::Simulator) { return DrawEnv{*platform_, device}; }
    void image(const std::string& path, int w, int h,
               std::array<std::uint8_t, 4> rgba = {200, 100, 50, 255}) {
        writeSolidPng(resources() / path, w, h, rgba);
    }
    void documentImage(const std::string& path, int w, int h) {
        writeSolidPng(documents() / path, w, h, {10, 200, 10, 255});
    }

  private:
    TempDir dir_;
    std::unique_ptr<platform::Platform> platform_;
};

}  // namespace game::testing

#include "core/game.h"
#include "platform/audio.h"

namespace game::testing {

// The click and cancel sounds in the documents folder, each long enough to
// keep its channel, so that every play takes a channel of its own.
inline void installSounds(platform::Platform& p) {
    p.files().makeDir("sound", platform::BaseDir::Documents);
    for (const char* s : {"sound/click.wav", "sound/cancel.wav"})
        p.files().write(s, platform::RecordingAudioBackend::silentWav(20000),
                        platform::BaseDir::Documents);
}

// How many times the sound was played since the platform started.
inline int soundPlays(platform::Platform& p, const std::string& sound) {
    auto* rec = p.audio().recording();
    if (!rec) return -1;
    int n = 0;
    for (int ch = 1; ch <= platform::Audio::kChannels; ++ch) {
        const auto st = rec->channel(ch);
        if (st.file.size() >= sound.size() &&
            st.file.compare(st.file.size() - sound.size(), sound.size(), sound) == 0)
            n += st.plays;
    }
    return n;
}

// Every text shown below the object, in drawing order, joined by "|".
inline void collectTexts(const platform::DisplayObject& o, std::string& out, bool shadows) {
    if (!o.exists()) return;
    if (o.kind() == platform::DisplayKind::Text) {
        if (!out.empty()) out += "|";
        out += static_cast<const platform::Text&>(o).text();
        return;
    }
    if (o.kind() != platform::DisplayKind::Group) return;
    const auto& g = static_cast<const platform::Group&>(o);
    for (const auto& c : g.children()) {
        // A drawText group holds its copies before the text: the last child is the text.
        if (!shadows && c->kind() == platform::DisplayKind::Text && c != g.children().back())
            continue;
        collectTexts(*c, out, shadows);
    }
}
inline std::string textsIn(const platform::DisplayObject& o) {
    std::string out;
    collectTexts(o, out, false);
    return out;
}

// The first object below `o` (or `o` itself) with that name.
inline platform::ObjectPtr findNamed(const platform::ObjectPtr& o, const std::string& name) {
    if (!o || !o->exists()) return nullptr;
    if (o->name == name) return o;
    if (o->kind() != platform::DisplayKind::Group) return nullptr;
    for (const auto& c : static_cast<const platform::Group&>(*o).children())
        if (auto f = findNamed(c, name)) return f;
    return nullptr;
}

// Images below `o` whose path is the one given.
inline std::vector<std::shared_ptr<platform::Image>> imagesWithPath(const platform::ObjectPtr& o,
                                                                    const std::string& path) {
    std::vector<std::shared_ptr<platform::Image>> out;
    std::function<void(const platform::ObjectPtr&)> walk = [&](const platform::ObjectPtr& x) {
        if (!x || !x->exists()) return;
        if (x->kind() == platform::DisplayKind::Image) {
            auto img = std::static_pointer_cast<platform::Image>(x);
            if (img->path() == path) out.push_back(img);
        }
        if (x->kind() == platform::DisplayKind::Group)
            for (const auto& c : static_cast<const platform::Group&>(*x).children()) walk(c);
    };
    walk(o);
    return out;
}

}  // namespace game::testing
