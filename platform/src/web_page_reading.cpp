// A plain reading of the pages a web view stand-in shows: enough of HTML for headings, texts
// and links, nothing of layout.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/native_ui.h"
#include "xml_elements.h"

namespace platform {

namespace {

// Works byte by byte and keeps the length, so an index into the result is also valid in the input;
// `attribute()` relies on this. The cast to unsigned char is needed because `std::tolower` is
// undefined for negative values.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The value of an attribute in a tag's inside ("a href='x' class=y"), or empty.
std::string attribute(std::string_view tag, std::string_view name) {
    const std::string low = lower(tag);
    std::size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        // The name must follow white space, so looking for "href" passes over "data-href", and
        // must be followed by '=', with spaces allowed between.
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(low[at - 1]));
        std::size_t i = at + name.size();
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
        if (!starts || i >= low.size() || low[i] != '=') {
            at += name.size();
            continue;
        }
        ++i;
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) ++i;
        if (i >= tag.size()) return {};
        if (tag[i] == '"' || tag[i] == '\'') {
            const char q = tag[i];
            // Without a closing quote the value runs to the end of the tag. Values are cut from
            // `tag`, not from `low`, to keep their case.
            const std::size_t end = tag.find(q, i + 1);
            return std::string(
                tag.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
        }
        std::size_t end = i;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
        return std::string(tag.substr(i, end - i));
    }
    return {};
}

// Gathers text in `current_` and turns it into a block of the current kind at each `flush()`.
// Kind, level and link stay set until the next `open()` or `close()`, so text must be flushed
// before they change.
class Reader {
  public:
    WebPageReading out;

    // The no-break spaces are replaced first because `decodeEntities` would leave them as written.
    // Decoded characters also go through `put()`, so white space written as a character reference
    // collapses like any other.
    void text(std::string_view raw) {
        // A no-break space is a space here; the other entities are XML's.
        constexpr std::string_view kNbsp = "&nbsp;";
        std::string spaced;
        while (!raw.empty()) {
            const std::size_t at = raw.find(kNbsp);
            spaced += raw.substr(0, at);
            if (at == std::string_view::npos) break;
            spaced += ' ';
            raw.remove_prefix(at + kNbsp.size());
        }
        for (char c : decodeEntities(spaced)) put(c);
    }
    void lineBreak() {
        trimEnd();
        // A break before any text is dropped. Later ones add up, because `trimEnd()` removes
        // spaces but not line breaks.
        if (!current_.empty()) current_ += '\n';
    }
    void open(WebPageBlock::Kind kind, int level = 0, std::string href = {}) {
        // Ends the text so far under its old kind, before the new one is set.
        flush();
        kind_ = kind;
        level_ = level;
        href_ = std::move(href);
    }
    // Back to plain text after a heading or a link.
    void close() {
        flush();
        kind_ = WebPageBlock::Kind::Text;
        level_ = 0;
        href_.clear();
    }
    void flush() {
        trimEnd();
        // Title text goes to the page title and makes no block. Elsewhere an empty text makes none
        // either, so neighbouring block tags leave no blank entries.
        if (inTitle) {
            out.title += current_;
        } else if (!current_.empty()) {
            out.blocks.push_back({kind_, level_, current_, href_});
        }
        current_.clear();
    }
    bool inTitle = false;

  private:
    void put(char c) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A run of white space becomes one space, and none is kept at the start of a block or
            // after a line break. Line breaks in the source are spaces too; '\n' comes from
            // `lineBreak()` alone.
            if (!current_.empty() && current_.back() != ' ' && current_.back() != '\n')
                current_ += ' ';
            return;
        }
        current_ += c;
    }
    void trimEnd() {
        while (!current_.empty() && current_.back() == ' ') current_.pop_back();
    }
    std::string current_;
    WebPageBlock::Kind kind_ = WebPageBlock::Kind::Text;
    int level_ = 0;
    std::string href_;
};

}  // namespace

// Walks from tag to tag: the text before each one goes to the reader, then the tag's name decides
// what happens to the current block. Tags not named below are dropped and their text runs on, so
// "a<b>b</b>" reads as "ab".
WebPageReading readWebPage(std::string_view html) {
    Reader r;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        r.text(html.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i));
        if (lt == std::string_view::npos) break;
        if (html.substr(lt, 4) == "<!--") {
            const std::size_t end = html.find("-->", lt + 4);
            // An unterminated comment swallows the rest of the page.
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const std::size_t gt = html.find('>', lt + 1);
        if (gt == std::string_view::npos) break;
        const std::string_view inside = html.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        const bool closing = !inside.empty() && inside[0] == '/';
        std::size_t nameEnd = closing ? 1 : 0;
        // The name ends at the first character that is no letter or digit, so "br/" gives "br" and
        // a doctype gives an empty name, which matches nothing.
        while (nameEnd < inside.size() && std::isalnum(static_cast<unsigned char>(inside[nameEnd])))
            ++nameEnd;
        const std::string name = lower(inside.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0)));
        if (!closing && (name == "script" || name == "style")) {
            const std::size_t end = lower(html.substr(i)).find("</" + name);
            // Continues at the closing tag itself, which the next round reads and ignores. The
            // content is skipped unparsed, as a '<' in a script starts no tag.
            i = end == std::string::npos ? html.size() : i + end;
            continue;
        }
        if (name == "title") {
            // Flushed before the flag changes: at the opening tag the pending text still becomes a
            // block, at the closing tag it becomes the title.
            r.flush();
            r.inTitle = !closing;
        } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            if (closing)
                r.close();
            else
                r.open(WebPageBlock::Kind::Heading, std::min(3, name[1] - '0'));
        } else if (name == "a") {
            if (closing)
                r.close();
            else
                r.open(WebPageBlock::Kind::Link, 0, attribute(inside, "href"));
        } else if (name == "br") {
            r.lineBreak();
        } else if (name == "p" || name == "li" || name == "div" || name == "dt" || name == "dd" ||
                   name == "tr" || name == "ul" || name == "ol" || name == "section" ||
                   name == "article") {
            // Both the opening and the closing tag end the block, so "<li>one<li>two" gives two.
            // It also returns to plain text, which ends a heading or link left open.
            r.close();
        }
    }
    // Text after the last tag has nothing else to end it.
    r.flush();
    return r.out;
}

std::string resolveWebLink(const std::string& page, const std::string& href) {
    const std::string low = lower(href);
    if (low.starts_with("http://") || low.starts_with("https://")) return href;
    const std::size_t scheme = page.find("://");
    if (scheme == std::string::npos) return href;
    const std::size_t hostEnd = page.find_first_of("/?#", scheme + 3);
    const std::string origin = page.substr(0, hostEnd);
    if (href.starts_with("/")) return origin + href;
    std::string_view path = hostEnd == std::string::npos ? std::string_view("/")
                                                         : std::string_view(page).substr(hostEnd);
    // The query and fragment go first, since a '/' in them is no directory: the path "/a/b?u=/c"
    // is cut to "/a/b", its directory is "/a/", and the link "d" becomes "/a/d" on the same
    // origin.
    if (const std::size_t cut = path.find_first_of("?#"); cut != std::string_view::npos)
        path.remove_suffix(path.size() - cut);
    const std::size_t slash = path.rfind('/');
    // The path is empty when a query directly follows the host; the root is used then.
    const std::string dir =
        slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash + 1));
    return origin + dir + href;
}

}  // namespace platform
