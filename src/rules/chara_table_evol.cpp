/*
 * Reads the evolution table from text, one line at a time: a line enters the result only if each
 * field parses and its number passes the ascending check. Faults are gathered beside the rows, and
 * the built-in table is parsed once, on first use.
 */
#include "rules/chara_table.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "rules/table_text.h"

namespace game::chara_table {
namespace {

constexpr std::array<std::string_view, 7> kColumns{"no",   "after", "mat1", "mat2",
                                                   "mat3", "mat4",  "mat5"};

}  // namespace

EvolFile readEvols(std::string_view text) {
    EvolFile out;
    TableText table = readTableText(text, kColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        Evol e{};
        std::string fault;
        for (std::size_t i = 0; i < kColumns.size() && fault.empty(); ++i) {
            const std::string_view f = at.fields[i];
            // Columns 2 to 6 fill mat[0] to mat[4]. A "-" there is skipped and leaves the 0 that
            // the initialisation set.
            int& to = i == 0 ? e.no : i == 1 ? e.after : e.mat[i - 2];
            if (i >= 2 && f == "-") continue;
            if (!wholeField(f, to) || to <= 0)
                fault = std::string(kColumns[i]) + " is no number above 0: " + std::string(f);
        }
        if (!fault.empty()) {
            TableText::fault(out.faults, at.line, fault);
            continue;
        }
        if (ascends(out.evols, &Evol::no, e.no, out.faults, at.line)) out.evols.push_back(e);
    }
    return out;
}

std::span<const Evol> evols() {
    static const EvolFile file = readEvols(ruleTableText("evolutions"));
    return file.evols;
}

}  // namespace game::chara_table
