#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Form encoding of every request body: a newline becomes CR LF (a CR LF
// already in the text stays one line break), each byte other than 0-9, A-Z,
// a-z and the space becomes "%" and two upper-case hex digits, and each space
// becomes "+".
std::string escape(std::string_view text);

// Pieces between the separators, in order; the text itself when the
// separator does not occur; the last piece is empty when the text ends with
// the separator.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// The same pieces as split, separator first.
std::vector<std::string> explode(std::string_view separator, std::string_view text);

// The parts with the separator between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// Every occurrence of `from` replaced; what was put in is never searched again. An empty
// `from` leaves the text as it is.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// The text without the spaces, tabs, CRs and LFs at either end.
std::string_view trimmed(std::string_view text);

// The whole text as a decimal int (digits after an optional "-", nothing
// around them); nothing for any other text or one out of the int range.
std::optional<int> wholeNumber(std::string_view text);

// Occurrences of the plain pattern, matches not overlapping.
std::size_t stringCount(std::string_view text, std::string_view pattern);

// The number of entries of a map (or any container).
template <typename Container>
std::size_t getTableQty(const Container& table) {
    return table.size();
}

// Byte length of the UTF-8 character that starts at byte `position`
// (counted from 1). A byte that starts no character counts as one byte, so
// that loops over broken text still move on; 0 outside the text.
int utf8charbytes(std::string_view text, std::size_t position);
// Number of UTF-8 characters.
std::size_t utf8len(std::string_view text);
// Characters `first` to `last`, counted from 1, both included; a negative
// position counts from the end (-1 is the last character).
std::string utf8sub(std::string_view text, long long first, long long last = -1);

// Result of isHanAlphaNum: true when every byte is an ASCII digit, else the
// first byte that is not.
class DigitCheck {
  public:
    static DigitCheck ok() { return DigitCheck(); }
    static DigitCheck offending(char c) { return DigitCheck(c); }
    explicit operator bool() const { return ok_; }
    // The offending byte as a one-byte text; empty when the check passed.
    const std::string& offendingText() const { return offending_; }

  private:
    DigitCheck() = default;
    explicit DigitCheck(char c) : ok_(false), offending_(1, c) {}
    bool ok_ = true;
    std::string offending_;
};

DigitCheck isHanAlphaNum(std::string_view text);

}  // namespace game
