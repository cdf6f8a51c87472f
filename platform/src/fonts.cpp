/*
 * Locates one font file, opens it at the pixel sizes asked for, and measures and lays out text
 * with it. The constructor starts the library and finds the path; font() then opens and caches one
 * handle per size, which measure() and layout() wrap in a Measurer. layout() splits the text at
 * newlines, wraps each paragraph if a width is given, and places the lines once their widths are
 * known. Without a font the same path runs on estimated widths.
 */
#include "platform/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/log.h"

namespace platform {

namespace {

constexpr const char* kFontFile = "migmix-1p-regular.ttf";
constexpr const char* kFontPath = "/usr/share/fonts/truetype/migmix/migmix-1p-regular.ttf";

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::string askFontconfig() {
    // A fixed command line: nothing from outside goes into it.
    FILE* pipe = popen("fc-match -f '%{file}' 'MigMix 1P:style=Regular' 2>/dev/null", "r");
    if (!pipe) return {};
    std::string out;
    // The format prints no newline, so the whole output is the path. One longer than 511 bytes
    // arrives in pieces and is joined.
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out += buf.data();
    pclose(pipe);
    // fc-match always names some font; only the game's own will do.
    if (std::filesystem::path(out).filename() != kFontFile || !isFile(out)) return {};
    return out;
}

std::string searchFolders() {
    std::vector<std::filesystem::path> roots{"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) {
        roots.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        roots.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    for (const auto& root : roots) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(
            root, std::filesystem::directory_options::skip_permission_denied, ec);
        // A root that does not exist sets ec at construction and is skipped. An error partway ends
        // the walk of that root, and the search goes on with the next.
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == kFontFile && isFile(it->path()))
                return it->path().string();
        }
    }
    return {};
}

// Goes from cheap to costly: one file test, then an outside command, then a walk through whole
// folder trees.
std::string findFont() {
    if (isFile(kFontPath)) return kFontPath;
    if (auto p = askFontconfig(); !p.empty()) return p;
    return searchFolders();
}

// --- UTF-8 ---

// Byte offsets of the code points of s, plus s.size() at the end.
std::vector<std::size_t> codepointOffsets(std::string_view s, std::vector<char32_t>& cps) {
    std::vector<std::size_t> offs;
    cps.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        char32_t cp = c;
        // The lead byte gives the length and the top bits; followers add six bits each. For E3 81
        // 82, cp starts at 3, becomes 3 * 64 + 1 = 193, then 193 * 64 + 2 = 0x3042.
        if (c >= 0xF0 && c < 0xF8) {
            len = 4;
            cp = c & 0x07;
        } else if (c >= 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xC0) {
            len = 2;
            cp = c & 0x1F;
        }
        if (len > 1) {
            // A broken sequence counts as single bytes, so nothing is dropped.
            bool ok = i + len <= s.size();
            for (std::size_t k = 1; ok && k < len; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (cc & 0x3F);
            }
            // cp may hold bits of several bytes by now, so it goes back to the raw byte. The bytes
            // after it are then read afresh as possible starts.
            if (!ok) {
                len = 1;
                cp = c;
            }
        }
        offs.push_back(i);
        cps.push_back(cp);
        i += len;
    }
    // With this extra entry, code point i spans offs[i] to offs[i + 1] even for the last one, and
    // slices can end at n.
    offs.push_back(s.size());
    return offs;
}

// --- line breaking: after spaces, and around CJK characters except where
// Japanese forbids it (no line may start with closing punctuation or a small
// kana, none may end with an opening bracket) ---

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

// Takes in kana, Hangul syllables and full-width forms besides ideographs. Measurer uses the same
// test to count a character as full width, so a change here moves both line breaks and estimated
// widths.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool noBreakBefore(char32_t c) {
    static constexpr std::u32string_view kSet =
        U"、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】〙〗〟"
        U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!),.:;?]}…‥～";
    return kSet.find(c) != std::u32string_view::npos;
}

bool noBreakAfter(char32_t c) {
    static constexpr std::u32string_view kSet = U"‘“（〔［｛〈《「『【〘〖〝([{";
    return kSet.find(c) != std::u32string_view::npos;
}

// May a line end before cps[i]?
bool breakBefore(const std::vector<char32_t>& cps, std::size_t i) {
    if (i == 0 || i >= cps.size()) return false;
    const char32_t prev = cps[i - 1], next = cps[i];
    // Spaces come first because the wide space U+3000 also passes isCjk. No break is allowed
    // before a space, so spaces stay at the end of the line, where they are trimmed.
    if (isSpace(prev)) return true;
    if (isSpace(next)) return false;
    // Between two ideographs a break is fine, but not between an ideograph and a following "。".
    // Two Latin letters offer none.
    if ((isCjk(prev) || isCjk(next)) && !noBreakBefore(next) && !noBreakAfter(prev)) return true;
    return false;
}

// --- measuring ---

class Measurer {
  public:
    // The font may be null, and width() then estimates from size. The handle is borrowed, so a
    // Measurer must not outlive the Fonts object that owns it.
    Measurer(TTF_Font* font, double size) : font_(font), size_(size) {}
    double width(std::string_view text) const {
        if (text.empty()) return 0;
        if (font_) {
            int w = 0, h = 0;
            // A view has no closing zero byte of its own, so it is copied for the C call. A failed
            // call falls through to the estimate.
            if (TTF_SizeUTF8(font_, std::string(text).c_str(), &w, &h) == 0) return w;
        }
        // No font: a rough fixed advance, so layout still works and repeats.
        std::vector<char32_t> cps;
        codepointOffsets(text, cps);
        double w = 0;
        // At size 20, one Latin letter and one kana make 10 + 20 = 30.
        for (char32_t c : cps) w += isCjk(c) ? size_ : size_ * 0.5;
        return std::round(w);
    }

  private:
    TTF_Font* font_;
    double size_;
};

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (s.size() >= 3 && s.substr(s.size() - 3) == "\u3000") s.remove_suffix(3);
    return s;
}

// Greedy wrapping of one paragraph (no "\n" inside) at the box width.
void wrapParagraph(std::string_view para, double boxWidth, const Measurer& m,
                   std::vector<std::string>& out) {
    std::vector<char32_t> cps;
    const auto offs = codepointOffsets(para, cps);
    const std::size_t n = cps.size();
    auto slice = [&](std::size_t a, std::size_t b) {
        return para.substr(offs[a], offs[b] - offs[a]);
    };
    std::size_t s = 0;
    // A blank line in the text must still yield a line, or it would lose its height.
    if (n == 0) {
        out.emplace_back();
        return;
    }
    while (s < n) {
        // Spaces at the end do not count, so text that overflows by them alone stays on this line.
        if (m.width(trimRight(slice(s, n))) <= boxWidth) {
            out.emplace_back(trimRight(slice(s, n)));
            return;
        }
        // The most characters from s that fit (at least one, to make progress).
        std::size_t lo = s + 1, hi = n;
        while (lo < hi) {
            // Rounding up is what lets lo = mid advance: with lo = 4 and hi = 5, a middle of 4
            // could repeat forever. The search relies on longer slices not being narrower.
            const std::size_t mid = (lo + hi + 1) / 2;
            if (m.width(slice(s, mid)) <= boxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        const std::size_t fit = lo;
        // Happens when the last character alone is wider than the box, as lo starts at s + 1
        // without being measured. Returning here also keeps cps[fit] below in range.
        if (fit >= n) {
            out.emplace_back(trimRight(slice(s, n)));
            return;
        }
        // Leading spaces (an indent) stay with the first word of the line.
        std::size_t first = s;
        while (first < fit && isSpace(cps[first])) ++first;
        std::size_t brk = fit;
        if (!isSpace(cps[fit])) {
            // If five characters fit in "ab cdef", fit is 5, and the search goes back to 3, after
            // the space, giving "ab" and "cdef". It stops above first, since a break inside the
            // indent would give an empty line. With no break found, brk stays at fit and the word
            // is cut.
            for (std::size_t b = fit; b > first; --b) {
                if (breakBefore(cps, b)) {
                    brk = b;
                    break;
                }
            }
        }
        out.emplace_back(trimRight(slice(s, brk)));
        // brk is past s in each case, so the loop moves forward. Spaces at the break are dropped,
        // not carried to the next line.
        s = brk;
        while (s < n && isSpace(cps[s])) ++s;
    }
}

}  // namespace

Fonts::Fonts() {
    if (TTF_Init() != 0) {
        Log::get().write(LogLevel::Error, std::string("font library failed: ") + TTF_GetError());
        return;
    }
    // Set only after a successful start, so that the destructor does not stop a library this
    // object never started.
    ttfStarted_ = true;
    path_ = findFont();
    if (path_.empty())
        Log::get().write(LogLevel::Error, "the game font MigMix 1P was not found (fonts-migmix)");
}

Fonts::~Fonts() {
    // Fonts must be closed while the library still runs, so this comes before TTF_Quit.
    for (auto& [size, f] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f));
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

// Returns a handle that the cache owns; callers must not close it. A failed open is not
// remembered, so the next call tries again.
void* Fonts::font(int pixelSize) {
    if (path_.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
    if (!f) {
        Log::get().once(LogLevel::Error, "font-open",
                        std::string("font not opened: ") + TTF_GetError());
        return nullptr;
    }
    fonts_[pixelSize] = f;
    return f;
}

namespace {
int pixelSizeFor(double size) {
    // Written this way round so that NaN is caught along with zero and negative sizes. The cap at
    // 1024 comes before the rounding, which keeps a huge size from overflowing the int.
    if (!(size > 0)) return 1;
    return static_cast<int>(std::lround(std::min(size, 1024.0)));
}
}  // namespace

double Fonts::measure(const std::string& text, double size) {
    const int px = pixelSizeFor(size);
    return Measurer(static_cast<TTF_Font*>(font(px)), px).width(text);
}

std::shared_ptr<TextLayout> Fonts::layout(const TextOptions& options) {
    const int px = pixelSizeFor(options.size);
    auto* f = static_cast<TTF_Font*>(font(px));
    const Measurer m(f, px);

    auto out = std::make_shared<TextLayout>();
    // Keeps the size asked for, while the line height and ascent below come from the rounded pixel
    // size.
    out->fontSize = options.size;
    out->lineHeight = f ? TTF_FontLineSkip(f) : std::round(px * 1.25);
    out->ascent = f ? TTF_FontAscent(f) : std::round(px * 0.9);

    std::vector<std::string> texts;
    std::string_view rest = options.text;
    while (true) {
        // With no newline left, substr takes the rest. Text that ends in a newline therefore gets
        // a last empty line, and empty text gets one line.
        const auto nl = rest.find('\n');
        std::string_view para = rest.substr(0, nl);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (options.width > 0)
            wrapParagraph(para, options.width, m, texts);
        else
            texts.emplace_back(para);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }

    double widest = 0;
    for (auto& t : texts) {
        TextLayout::LineOut line;
        // Must come before the move, which empties t.
        line.width = m.width(t);
        line.text = std::move(t);
        widest = std::max(widest, line.width);
        out->lines.push_back(std::move(line));
    }
    out->width = options.width > 0 ? options.width : widest;
    const double linesHeight = out->lineHeight * static_cast<double>(out->lines.size());
    out->height = options.height > 0 ? options.height : linesHeight;
    // A second pass, because without a fixed width the box is as wide as the widest line. A line
    // wider than the box gets a negative x: 120 in a box of 100 starts at -10 when centred and at
    // -20 when right-aligned.
    for (std::size_t i = 0; i < out->lines.size(); ++i) {
        auto& line = out->lines[i];
        line.y = out->lineHeight * static_cast<double>(i);
        switch (options.align) {
            case TextOptions::Align::Left:
                line.x = 0;
                break;
            case TextOptions::Align::Center:
                line.x = (out->width - line.width) / 2;
                break;
            case TextOptions::Align::Right:
                line.x = out->width - line.width;
                break;
        }
    }
    return out;
}

}  // namespace platform
