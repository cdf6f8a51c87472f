#pragma once

// The rule tables built into the client as data files (rules/tables/*.tsv): a header line
// naming the columns, then one record a line, fields separated by tabs; empty lines and lines
// starting with "#" are skipped. A file is checked before it ships: its faults, one line each
// naming the file's line (from 1), are what the tests look at.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct TableLine {
    int line = 0;
    std::vector<std::string_view> fields;
};

struct TableText {
    std::vector<TableLine> lines;  // each with one field a column
    std::vector<std::string> faults;

    // Adds the fault of a line to a list of faults.
    static void fault(std::vector<std::string>& faults, int line, const std::string& why) {
        faults.push_back("line " + std::to_string(line) + ": " + why);
    }
};

// The data lines of the text; a header other than `columns` and a line of another count of
// fields are faults, such a line left out. The fields point into `text`.
TableText readTableText(std::string_view text, std::span<const std::string_view> columns);

// The parts of a text between the separators (one part for a text without one).
std::vector<std::string_view> splitOn(std::string_view text, char separator);

// A field that is a whole number of an int.
bool wholeField(std::string_view field, int& out);

// A field that is a number.
bool numberField(std::string_view field, double& out);

// True when `no` follows the last row's number (its `key`), the rows staying ascending; else
// the fault.
template <class Row>
bool ascends(const std::vector<Row>& rows, int Row::*key, int no, std::vector<std::string>& faults,
             int line) {
    if (rows.empty() || rows.back().*key < no) return true;
    TableText::fault(
        faults, line,
        "number " + std::to_string(no) + " does not follow " + std::to_string(rows.back().*key));
    return false;
}

// The text of the embedded file rules/tables/<name>.tsv; empty when there is none.
std::string_view ruleTableText(std::string_view name);

}  // namespace game
