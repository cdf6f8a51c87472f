/*
 * Turns form-encoded text into plain bytes and back, each in one pass and without reporting
 * errors. Decoding keeps what it cannot read. Encoding changes lone line feeds, so a round trip is
 * not exact: "a\nb" becomes "a%0D%0Ab" and comes back as "a\r\nb".
 */
#include "form_codec.h"

namespace tableserver {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
bool plainByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
}
}  // namespace

std::string formDecode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
                   hexValue(in[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            out.push_back(static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string formEscape(std::string_view in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        // Unsigned, so that c >> 4 stays an index from 0 to 15 for bytes from 0x80 up.
        auto c = static_cast<unsigned char>(in[i]);
        // A feed after a carriage return goes to the last branch as "%0A", so "\r\n" is not given
        // a second return.
        if (c == '\n' && (i == 0 || in[i - 1] != '\r')) {
            out += "%0D%0A";
        } else if (c == ' ') {
            out.push_back('+');
        } else if (plainByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace tableserver
