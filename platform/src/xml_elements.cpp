/*
 * Reads XML into a flat list of start tags with their depths, in one forward pass without building
 * a tree. `readXmlElements` jumps from '<' to '<', skips what is no start tag and gives up with no
 * result at the first error. Attribute values go through `decodeEntities`, which the web page
 * reader also uses for its text.
 */
#include "xml_elements.h"

#include <cctype>
#include <charconv>

namespace platform {

// The first match wins when a key is repeated. The pointer leads into this element's own list and
// is valid only as long as that list is unchanged.
const std::string* XmlElement::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c) {
    // Bytes from 0x80 up are accepted unchecked, so names in UTF-8 pass whole.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':' || (static_cast<unsigned char>(c) >= 0x80);
}

void appendUtf8(std::string& out, unsigned long cp) {
    // Zero, surrogates and values beyond Unicode's range become U+FFFD, the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example, U+00E9 gives 0xC3 0xA9: the top bits (3) go into the first byte, the low
        // six (0x29) into the second.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string decodeEntities(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    std::size_t i = 0;
    while (i < v.size()) {
        if (v[i] != '&') {
            out += v[i++];
            continue;
        }
        const auto semi = v.find(';', i);
        // A ';' more than 10 characters on is taken as unrelated. The longest plain reference,
        // "&#x10FFFF;", has it at 9.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += v[i++];
            continue;
        }
        const std::string_view ent = v.substr(i + 1, semi - i - 1);
        bool known = true;
        if (ent == "amp")
            out += '&';
        else if (ent == "lt")
            out += '<';
        else if (ent == "gt")
            out += '>';
        else if (ent == "quot")
            out += '"';
        else if (ent == "apos")
            out += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
            const bool hex = ent[1] == 'x' || ent[1] == 'X';
            const std::string_view digits = ent.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            auto [p, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The digits must be used up to the last one, so "&#12a;" stays as written, as does a
            // number too large for `cp`.
            if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty())
                known = false;
            else
                appendUtf8(out, cp);
        } else {
            known = false;
        }
        // An unknown entity gives up only its '&' and reading goes on right behind it, so
        // "&foo&amp;" becomes "&foo&". Output is not read again: "&amp;lt;" ends as "&lt;".
        if (known)
            i = semi + 1;
        else
            out += v[i++];
    }
    return out;
}

std::optional<std::vector<XmlElement>> readXmlElements(std::string_view xml) {
    std::vector<XmlElement> out;
    int depth = 0;
    bool rootClosed = false;
    std::size_t i = 0;
    // Moves `i` behind the next `end`; false when there is none, which makes the document
    // malformed.
    auto skipPast = [&](std::string_view end) {
        const auto e = xml.find(end, i);
        if (e == std::string_view::npos) return false;
        i = e + end.size();
        return true;
    };
    while (true) {
        i = xml.find('<', i);
        if (i == std::string_view::npos) break;
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<?")) {
            if (!skipPast("?>")) return std::nullopt;
            continue;
        }
        if (rest.starts_with("<!--")) {
            if (!skipPast("-->")) return std::nullopt;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skipPast("]]>")) return std::nullopt;
            continue;
        }
        // Must come after the comment and CDATA checks, which begin with the same two characters
        // but may contain a '>'.
        if (rest.starts_with("<!")) {
            if (!skipPast(">")) return std::nullopt;
            continue;
        }
        if (rest.starts_with("</")) {
            if (!skipPast(">")) return std::nullopt;
            // Closing tags are counted, and their names are not compared with those of the start
            // tags.
            if (--depth < 0) return std::nullopt;
            if (depth == 0) rootClosed = true;
            continue;
        }
        // A start tag.
        if (rootClosed) return std::nullopt;  // a second root
        ++i;
        XmlElement el;
        el.depth = depth;
        while (i < xml.size() && isNameChar(xml[i])) el.name += xml[i++];
        if (el.name.empty()) return std::nullopt;
        bool selfClosing = false;
        while (true) {
            while (i < xml.size() && isXmlSpace(xml[i])) ++i;
            if (i >= xml.size()) return std::nullopt;
            if (xml[i] == '>') {
                ++i;
                break;
            }
            if (xml[i] == '/') {
                if (i + 1 >= xml.size() || xml[i + 1] != '>') return std::nullopt;
                i += 2;
                selfClosing = true;
                break;
            }
            std::string key;
            while (i < xml.size() && isNameChar(xml[i])) key += xml[i++];
            if (key.empty()) return std::nullopt;
            while (i < xml.size() && isXmlSpace(xml[i])) ++i;
            if (i >= xml.size() || xml[i] != '=') return std::nullopt;
            ++i;
            while (i < xml.size() && isXmlSpace(xml[i])) ++i;
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return std::nullopt;
            const char quote = xml[i++];
            const auto end = xml.find(quote, i);
            if (end == std::string_view::npos) return std::nullopt;
            // The closing quote is found before decoding, so a `&quot;` inside the value does not
            // end it.
            el.attributes.emplace_back(std::move(key), decodeEntities(xml.substr(i, end - i)));
            i = end + 1;
        }
        out.push_back(std::move(el));
        // A self-closing tag has no closing tag to come, so the depth stays. In "<a><b/></a>" a is
        // at 0, b at 1, and the depth is back at 0 at the end.
        if (selfClosing) {
            if (depth == 0) rootClosed = true;
        } else {
            ++depth;
        }
    }
    if (out.empty() || depth != 0) return std::nullopt;
    return out;
}

}  // namespace platform
