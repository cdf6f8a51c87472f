#include "rules/chara_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "rules/table_files.h"

namespace game::chara_table {
namespace {

constexpr std::array<std::string_view, 16> kColumns{
    "no", "name",    "rare",   "atb",      "attackType", "hp",       "attack", "speed",
    "sp", "special", "skill1", "skill1lv", "skill2",     "skill2lv", "range",  "attackQty"};

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        out.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    out.push_back(line);
    return out;
}

bool whole(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The row of a line's fields, or the fault that keeps it out.
std::string readRow(const std::vector<std::string_view>& f, Row& row, std::string_view& name) {
    if (f.size() != kColumns.size())
        return std::to_string(f.size()) + " fields, not " + std::to_string(kColumns.size());
    std::array<int, kColumns.size()> n{};
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i != 1 && !whole(f[i], n[i]))
            return std::string(kColumns[i]) + " is no whole number: " + std::string(f[i]);
    }
    if (f[1].empty()) return "no name";
    name = f[1];
    row = {n[0], nullptr, n[2],  n[3],  n[4],  n[5],  n[6],  n[7],
           n[8], n[9],    n[10], n[11], n[12], n[13], n[14], n[15]};
    return "";
}

std::string_view fileText(std::string_view name) {
    for (const EmbeddedText& file : ruleTableFiles()) {
        if (file.name == name) return file.text;
    }
    return {};
}

}  // namespace

RowFile readRows(std::string_view text) {
    RowFile out;
    bool header = false;
    int line = 0;
    while (!text.empty() || line == 0) {
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view at = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!at.empty() && at.back() == '\r') at.remove_suffix(1);
        if (at.empty() || at.front() == '#') continue;
        const auto f = fields(at);
        const auto fault = [&](const std::string& why) {
            out.faults.push_back("line " + std::to_string(line) + ": " + why);
        };
        if (!header) {
            header = true;
            if (!std::equal(f.begin(), f.end(), kColumns.begin(), kColumns.end()))
                fault("the header is not the columns no, name, ... attackQty");
            continue;
        }
        Row row{};
        std::string_view name;
        if (const std::string why = readRow(f, row, name); !why.empty()) {
            fault(why);
            continue;
        }
        if (!out.rows.empty() && out.rows.back().no >= row.no) {
            fault("number " + std::to_string(row.no) + " does not follow " +
                  std::to_string(out.rows.back().no));
            continue;
        }
        row.name = out.names.emplace_back(name).c_str();
        out.rows.push_back(row);
    }
    if (!header) out.faults.push_back("no header line");
    return out;
}

// The shipped file is checked before it ships (readRows' faults, in the tests).
std::span<const Row> rows() {
    static const RowFile file = readRows(fileText("characters"));
    return file.rows;
}

}  // namespace game::chara_table
