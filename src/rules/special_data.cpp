/*
 * Looks up special moves by id in a table that is parsed once, on the first lookup. readSpecials
 * checks each line and keeps the rows by ascending id, which the binary search in getSpecialData
 * relies on. A failed lookup logs a warning and gives a default record, so callers get a record
 * either way, and as a copy that cannot alter the table. specialModuleName turns a record's file
 * into the name of its script module.
 */
#include "rules/special_data.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/text_utils.h"
#include "platform/log.h"
#include "rules/table_text.h"

namespace game {

namespace {

constexpr std::array<std::string_view, 10> kColumns{"id",   "file", "range", "power", "atb",
                                                    "turn", "abn",  "sp",    "name",  "dis"};

// "28" becomes the number 28, while "_13" is no whole number and stays text.
SpecialFile fileOf(std::string_view text) {
    if (const auto no = wholeNumber(text)) return *no;
    return std::string(text);
}

std::string textOf(std::string_view field) {
    return field == "-" ? std::string() : std::string(field);
}

const SpecialTable& specials() {
    static const SpecialTable table = readSpecials(ruleTableText("specials"));
    return table;
}

}  // namespace

SpecialTable readSpecials(std::string_view text) {
    SpecialTable out;
    TableText table = readTableText(text, kColumns);
    out.faults = std::move(table.faults);
    for (const TableLine& at : table.lines) {
        const auto& f = at.fields;
        SpecialTable::Row row;
        SpecialRecord& rec = row.record;
        double power = 0;
        std::string fault;
        // These are the columns id, range, atb, turn and sp. Each index binds a reference to the
        // member it fills. Later tests run only while fault is empty, so a line reports just its
        // first fault.
        for (const std::size_t i : {0u, 2u, 4u, 5u, 7u}) {
            int& to = i == 0   ? row.no
                      : i == 2 ? rec.range
                      : i == 4 ? rec.atb
                      : i == 5 ? rec.turn
                               : rec.sp;
            if (fault.empty() && !wholeField(f[i], to))
                fault = std::string(kColumns[i]) + " is no whole number: " + std::string(f[i]);
        }
        if (fault.empty() && !numberField(f[3], power))
            fault = "power is no number: " + std::string(f[3]);
        if (fault.empty() && f[1].empty()) fault = "no file";
        if (!fault.empty()) {
            TableText::fault(out.faults, at.line, fault);
            continue;
        }
        // Comes before the push because lower_bound needs the rows in ascending order.
        if (!ascends(out.rows, &SpecialTable::Row::no, row.no, out.faults, at.line)) continue;
        rec.file = fileOf(f[1]);
        rec.power = power;
        rec.abn = textOf(f[6]);
        rec.name = textOf(f[8]);
        rec.dis = textOf(f[9]);
        out.rows.push_back(std::move(row));
    }
    return out;
}

SpecialRecord getSpecialData(int id) {
    const auto& rows = specials().rows;
    const auto it =
        std::lower_bound(rows.begin(), rows.end(), id,
                         [](const SpecialTable::Row& row, int no) { return row.no < no; });
    // lower_bound stops at the first id not below the one sought: among 3, 7 and 9, a search for 8
    // stops at 9, hence the test for equality.
    if (it != rows.end() && it->no == id) return it->record;
    // Empty name and dis, file 0 (plays nothing) and no range: every caller copes with it.
    platform::Log::get().once(platform::LogLevel::Warn, "special-data:" + std::to_string(id),
                              "no special record for id " + std::to_string(id));
    return SpecialRecord{};
}

SpecialRecord getSpecialData(std::string_view id) {
    if (const auto no = wholeNumber(id)) return getSpecialData(*no);
    platform::Log::get().once(platform::LogLevel::Warn, "special-data:" + std::string(id),
                              "special id is not a number: \"" + std::string(id) + "\"");
    return SpecialRecord{};
}

std::string specialModuleName(const SpecialFile& file) {
    if (const int* no = std::get_if<int>(&file)) return "data.special." + std::to_string(*no);
    return "data.special." + std::get<std::string>(file);
}

}  // namespace game
