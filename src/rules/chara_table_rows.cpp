/*
 * Parses the character table's text into typed rows and hands out a view of them. Each line passes
 * the number, name and order checks in turn, and a line that fails one is dropped while the
 * reading goes on. The rows refer to names held in the same RowFile, so the two must stay
 * together.
 */
#include "rules/chara_table.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "rules/table_text.h"

namespace game::chara_table {
namespace {

constexpr std::array<std::string_view, 16> kColumns{
    "no", "name",    "rare",   "atb",      "attackType", "hp",       "attack", "speed",
    "sp", "special", "skill1", "skill1lv", "skill2",     "skill2lv", "range",  "attackQty"};

}  // namespace

RowFile readRows(std::string_view text) {
    RowFile out;
    TableText table = readTableText(text, kColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        const auto& f = at.fields;
        std::array<int, kColumns.size()> n{};
        bool numbers = true;
        for (std::size_t i = 0; i < f.size() && numbers; ++i) {
            // Column 1 is the name, the one text column; its n[1] stays 0 and goes unused.
            if (i != 1 && !wholeField(f[i], n[i])) {
                TableText::fault(
                    out.faults, at.line,
                    std::string(kColumns[i]) + " is no whole number: " + std::string(f[i]));
                numbers = false;
            }
        }
        if (!numbers) continue;
        if (f[1].empty()) {
            TableText::fault(out.faults, at.line, "no name");
            continue;
        }
        if (!ascends(out.rows, &Row::no, n[0], out.faults, at.line)) continue;
        // The row keeps this bare pointer, so the name must stay unmoved and unchanged while the
        // row is in use.
        const char* name = out.names.emplace_back(f[1]).c_str();
        out.rows.push_back({n[0], name, n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10],
                            n[11], n[12], n[13], n[14], n[15]});
    }
    return out;
}

// The shipped file is checked before it ships (readRows' faults, in the tests).
std::span<const Row> rows() {
    // Parsed on the first call; the static keeps the rows behind the returned span alive.
    static const RowFile file = readRows(ruleTableText("characters"));
    return file.rows;
}

}  // namespace game::chara_table
