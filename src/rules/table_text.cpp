/*
 * Splits tab-separated text into checked lines and reads single fields as numbers. readTableText
 * collects faults instead of stopping at the first, and its lines hold views, so the text must
 * outlive the result.
 */
#include "rules/table_text.h"

#include <algorithm>
#include <charconv>

#include "rules/table_files.h"

namespace game {

// Empty parts are kept: "a,,b" split on a comma gives three parts, and an empty text gives one
// empty part.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    out.push_back(text);
    return out;
}

TableText readTableText(std::string_view text, std::span<const std::string_view> columns) {
    TableText out;
    bool header = false;
    // Skipped lines are counted too, so the numbers in faults match the file.
    for (int line = 1; !text.empty(); ++line) {
        const std::size_t end = text.find('\n');
        std::string_view at = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Without this, files with Windows line ends would fail the comparison of the last column
        // name.
        if (!at.empty() && at.back() == '\r') at.remove_suffix(1);
        if (at.empty() || at.front() == '#') continue;
        std::vector<std::string_view> f = splitOn(at, '\t');
        if (!header) {
            // Set before the comparison, so a wrong header is reported once and the lines after it
            // are still checked.
            header = true;
            if (!std::equal(f.begin(), f.end(), columns.begin(), columns.end())) {
                std::string names;
                for (std::string_view c : columns)
                    names += (names.empty() ? "" : ", ") + std::string(c);
                TableText::fault(out.faults, line, "the header is not the columns " + names);
            }
            continue;
        }
        if (f.size() != columns.size()) {
            TableText::fault(
                out.faults, line,
                std::to_string(f.size()) + " fields, not " + std::to_string(columns.size()));
            continue;
        }
        out.lines.push_back({line, std::move(f)});
    }
    if (!header) out.faults.push_back("no header line");
    return out;
}

// The whole field must be used up: "12a" is refused, though `out` then already holds 12. A number
// too large for an int is refused through ec.
bool wholeField(std::string_view field, int& out) {
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
    return !field.empty() && ec == std::errc() && end == field.data() + field.size();
}

bool numberField(std::string_view field, double& out) {
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
    return !field.empty() && ec == std::errc() && end == field.data() + field.size();
}

std::string_view ruleTableText(std::string_view name) {
    for (const EmbeddedText& file : ruleTableFiles()) {
        if (file.name == name) return file.text;
    }
    return {};
}

}  // namespace game
