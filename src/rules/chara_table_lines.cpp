/*
 * Reads the characters' spoken lines from text into rows of C string pointers. The strings
 * themselves live in the same result object, which must outlast any use of its rows; the built-in
 * table is kept in a static for that reason.
 */
#include "rules/chara_table.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "rules/table_text.h"

namespace game::chara_table {
namespace {

constexpr std::array<std::string_view, 7> kColumns{
    "no", "spWord", "deadWord", "startWord1", "startWord2", "startWord3", "startWord4"};

}  // namespace

LinesFile readLines(std::string_view text) {
    LinesFile out;
    TableText table = readTableText(text, kColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        Lines l{};
        if (!wholeField(at.fields[0], l.no)) {
            TableText::fault(out.faults, at.line,
                             "no is no whole number: " + std::string(at.fields[0]));
            continue;
        }
        // Tested before any text is stored, so a refused line leaves no strings behind.
        if (!ascends(out.lines, &Lines::no, l.no, out.faults, at.line)) continue;
        const auto line = [&](std::string_view field) -> const char* {
            // Appending to a deque does not move its existing elements, so pointers handed out
            // earlier stay valid; a vector could move them as it grows.
            return field == "-" ? nullptr : out.texts.emplace_back(field).c_str();
        };
        l.spWord = line(at.fields[1]);
        l.deadWord = line(at.fields[2]);
        for (std::size_t i = 0; i < l.startWord.size(); ++i)
            l.startWord[i] = line(at.fields[3 + i]);
        out.lines.push_back(l);
    }
    return out;
}

std::span<const Lines> lines() {
    static const LinesFile file = readLines(ruleTableText("character_lines"));
    return file.lines;
}

}  // namespace game::chara_table
