/*
 * Works on byte strings: form encoding, splitting and joining, strict number checks, and UTF-8
 * access by character. split and explode share splitPlain and differ only in argument order.
 * utf8len and utf8sub walk the text through charBytesAt, which turns the 1-based utf8charbytes
 * into a step of at least one byte, so both count characters alike and finish on broken text too.
 */
#include "core/text_utils.h"

#include <algorithm>
#include <charconv>

namespace game {

namespace {

bool isPlainByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> splitPlain(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at start each time without moving it on, so the loop would
    // never end.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        // "a,b," split at "," gives "a", "b" and then, from the npos branch, an empty last piece.
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// Byte length of the character at a 0-based offset, never past the end.
std::size_t charBytesAt(std::string_view text, std::size_t offset) {
    // A three-byte lead with only one byte left after it claims 3 and is cut to 2. The offset must
    // lie inside the text, or the subtraction would wrap.
    const int n = utf8charbytes(text, offset + 1);
    return std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 1)), text.size() - offset);
}

}  // namespace

std::string escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    auto encodeByte = [&out](unsigned char c) {
        if (isPlainByte(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high half of the byte comes first: "/" is 0x2F and becomes "%2F". The byte must
            // be unsigned for the shift to stay within the 16 digits.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // One line break, however it was written, travels as CR LF.
            encodeByte('\r');
            encodeByte('\n');
            // The LF of a CR LF pair is already written, so it is skipped here. A CR without an LF
            // takes the other branch and becomes "%0D" alone.
            if (c == '\r') ++i;
        } else {
            encodeByte(c);
        }
    }
    return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    return splitPlain(text, separator);
}

std::vector<std::string> explode(std::string_view separator, std::string_view text) {
    return splitPlain(text, separator);
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first byte that does not fit, so the end check is what refuses
    // "12a". Empty text, a leading "+" and a leading space fail with an error code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::size_t stringCount(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at + pattern.size())) {
        ++count;
    }
    return count;
}

int utf8charbytes(std::string_view text, std::size_t position) {
    if (position < 1 || position > text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[position - 1]);
    if (c >= 1 && c <= 127) return 1;
    // Only the lead byte decides; the bytes after it are not checked. 128 to 193 and 245 upward
    // start no character and fall through to 1.
    if (c >= 194 && c <= 223) return 2;
    if (c >= 224 && c <= 239) return 3;
    if (c >= 240 && c <= 244) return 4;
    return 1;
}

std::size_t utf8len(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += charBytesAt(text, i)) ++count;
    return count;
}

std::string utf8sub(std::string_view text, long long first, long long last) {
    const auto len = static_cast<long long>(utf8len(text));
    // With three characters, -1 becomes 3 and -2 becomes 2. Positions still outside are then
    // clamped, so a first of 0 means 1.
    if (first < 0) first = len + first + 1;
    if (last < 0) last = len + last + 1;
    first = std::max(first, 1LL);
    last = std::min(last, len);
    if (first > last) return {};
    // When last is the final character the loop never meets last + 1, and end keeps this value.
    std::size_t begin = text.size(), end = text.size();
    long long index = 0;
    for (std::size_t i = 0; i < text.size(); i += charBytesAt(text, i)) {
        ++index;
        if (index == first) begin = i;
        if (index == last + 1) {
            end = i;
            break;
        }
    }
    return std::string(text.substr(begin, end - begin));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Stepping over the inserted text lets "a" be replaced by "aa" without looping forever.
        at += to.size();
    }
    return text;
}

DigitCheck isHanAlphaNum(std::string_view text) {
    // Letters fail despite the name, and an empty text passes because there is no byte to object
    // to.
    for (char c : text) {
        if (c < '0' || c > '9') return DigitCheck::offending(c);
    }
    return DigitCheck::ok();
}

}  // namespace game
