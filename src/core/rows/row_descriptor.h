#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_value.h"
#include "platform/json.h"

namespace game {

// A server row's values arrive as texts (or null). Each record type names
// its table and columns once, in a `RowDescriptor` reached through the
// record's static `rowDescriptor()`; that one table drives loading, the
// dump and the values of a save.
//
// A new table is one `<name>_row.h` / `.cpp` pair in this folder: the record
// with `static const RowDescriptor<Record>& rowDescriptor();` and its field
// table of textColumn / integerColumn / customColumn entries, whose defaults
// match the record's own; its type joins the descriptor checks in
// tests/core/server_rows_test.cpp. core/server_rows.h includes every table
// for callers that want them all.
//
// What goes on the wire to a table is built beside its record too: each
// statement the game sends the SQL endpoint is a named builder in its table's
// file (a table the game reads without a record, such as `iap`, has a file of
// its builders alone), and tests/server/client_statements_test.cpp runs every
// builder through the reference server's list of shapes.

// How a column becomes its member when a row loads.
enum class ColumnLoad {
    Text,     // the text that arrived; null and missing give the default
    Integer,  // a whole number; missing, null or not a number gives the default
    Custom,   // the field's own reader (a JSON column decoded, an object spread)
};

template <typename Record>
struct RowField {
    std::string_view column;
    ColumnLoad load = ColumnLoad::Text;
    std::string Record::*text = nullptr;
    std::int64_t Record::*integer = nullptr;
    std::string_view textDefault{};
    std::int64_t integerDefault = 0;
    // Custom: reads the column's value (nullptr when the row lacks it) and
    // gives the value the dump shows.
    void (*read)(Record&, const platform::Json* value) = nullptr;
    platform::Json (*dump)(const Record&) = nullptr;
};

template <typename Record>
constexpr RowField<Record> textColumn(std::string_view column, std::string Record::*member,
                                      std::string_view fallback = {}) {
    return {.column = column, .load = ColumnLoad::Text, .text = member, .textDefault = fallback};
}

template <typename Record>
constexpr RowField<Record> integerColumn(std::string_view column, std::int64_t Record::*member,
                                         std::int64_t fallback = 0) {
    return {.column = column,
            .load = ColumnLoad::Integer,
            .integer = member,
            .integerDefault = fallback};
}

template <typename Record>
constexpr RowField<Record> customColumn(std::string_view column,
                                        void (*read)(Record&, const platform::Json*),
                                        platform::Json (*dump)(const Record&)) {
    return {.column = column, .load = ColumnLoad::Custom, .read = read, .dump = dump};
}

template <typename Record>
struct RowDescriptor {
    std::string_view table;
    std::vector<RowField<Record>> fields;
    // Runs after the columns with the whole row, for what a record keeps
    // beyond its columns; may be left out.
    void (*finish)(Record&, const platform::Json& row) = nullptr;

    const RowField<Record>* field(std::string_view column) const {
        for (const auto& f : fields) {
            if (f.column == column) return &f;
        }
        return nullptr;
    }
};

template <typename Record>
concept ServerRow = requires {
    { Record::rowDescriptor() } -> std::same_as<const RowDescriptor<Record>&>;
};

// The readings every descriptor shares.

// A value as text: texts as they are, numbers by the game's number rule,
// null as the empty text.
std::string rowText(const platform::Json& value);
// A whole number for a numeric column; the fallback for a missing (nullptr)
// or null value, and for one that is not a number (logged once per column).
std::int64_t rowInteger(const platform::Json* value, std::string_view table,
                        std::string_view column, std::int64_t fallback);
// A number, from a JSON number or a text holding one.
std::optional<double> rowNumber(const platform::Json& value);
// The same number cut to a whole one; nothing past what 64 bits hold.
std::optional<std::int64_t> rowWhole(const platform::Json& value);
// The value under the key of an object, read as above; "" or nothing when the object has no
// such key (or is no object).
std::string keyText(const platform::Json& obj, std::string_view key);
std::optional<double> keyNumber(const platform::Json& obj, std::string_view key);
// The same number cut to a whole one; nothing past what 64 bits hold.
std::optional<std::int64_t> keyWhole(const platform::Json& obj, std::string_view key);
// A column that holds a JSON object, either as one or as its text; nothing
// for anything else (a text that is not an object, a number, null).
std::optional<platform::Json> rowObject(const platform::Json& value);
// A text column's member read, dumped and saved. Out of line: inlined into a
// record without texts, the compiler takes the string branch for a bounds fault.
void readTextColumn(std::string& member, const platform::Json* value, std::string_view fallback);
platform::Json textColumnJson(const std::string& member);
FieldValue textColumnValue(const std::string& member);
// A save asked for a column its record cannot write (unknown, or one of its
// own reading).
void logUnsavableColumn(std::string_view table, std::string_view column);

// The record of a row; nothing when the row is not a JSON object.
template <ServerRow Record>
std::optional<Record> parseRow(const platform::Json& row) {
    if (!row.is_object()) return std::nullopt;
    const RowDescriptor<Record>& d = Record::rowDescriptor();
    Record r{};
    for (const RowField<Record>& f : d.fields) {
        const auto it = row.find(f.column);
        const platform::Json* value = it == row.end() ? nullptr : &*it;
        switch (f.load) {
            case ColumnLoad::Text:
                readTextColumn(r.*f.text, value, f.textDefault);
                break;
            case ColumnLoad::Integer:
                r.*f.integer = rowInteger(value, d.table, f.column, f.integerDefault);
                break;
            case ColumnLoad::Custom:
                f.read(r, value);
                break;
        }
    }
    if (d.finish) d.finish(r, row);
    return r;
}

// Whether a value is what a number column of the server holds: a whole number, as the text of
// its decimal digits ("12", "-3", not "1e3" or "12.5") or as a JSON whole number.
bool isWholeNumberValue(const platform::Json& value);
// Logs once per table and fault that a reply was not the row asked for.
void logRowFault(std::string_view table, const std::string& why);

// Why a reply is not a whole row of the record's table, or nothing when it is: an object with
// every column, each number column a whole number (above) and each text column a text or
// null. Own columns (a JSON column decoded, an object spread) may be missing.
template <ServerRow Record>
std::optional<std::string> wholeRowFault(const platform::Json& row) {
    if (!row.is_object()) return "no row";
    for (const RowField<Record>& f : Record::rowDescriptor().fields) {
        if (f.load == ColumnLoad::Custom) continue;
        const auto it = row.find(f.column);
        const std::string column(f.column);
        if (it == row.end()) return "no " + column;
        const bool fits = f.load == ColumnLoad::Integer ? isWholeNumberValue(*it)
                                                        : it->is_string() || it->is_null();
        if (!fits) return "a " + column + " of the wrong kind";
    }
    return std::nullopt;
}

// The record of a row the player's own state is built from and saved back from: a whole row
// (above) whose `keyColumn` holds `key`. Anything else is not the row asked for (a reply of
// another request, another table's or another player's row) and gives nothing, logged.
template <ServerRow Record>
std::optional<Record> parseWholeRow(const platform::Json& row, std::string_view keyColumn,
                                    std::string_view key) {
    std::optional<std::string> fault = wholeRowFault<Record>(row);
    if (!fault && keyText(row, keyColumn) != key) fault = "another row";
    if (fault) {
        logRowFault(Record::rowDescriptor().table, *fault);
        return std::nullopt;
    }
    return parseRow<Record>(row);
}

// The records of a list of rows; entries that are not rows are left out.
template <ServerRow Record>
std::vector<Record> parseRows(const platform::Json& rows) {
    std::vector<Record> out;
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        if (auto r = parseRow<Record>(row)) out.push_back(std::move(*r));
    }
    return out;
}

// Column -> value: texts as texts, numbers as numbers.
template <ServerRow Record>
platform::Json rowToJson(const Record& r) {
    platform::Json out = platform::Json::object();
    for (const RowField<Record>& f : Record::rowDescriptor().fields) {
        const std::string column(f.column);
        switch (f.load) {
            case ColumnLoad::Text:
                out[column] = textColumnJson(r.*f.text);
                break;
            case ColumnLoad::Integer:
                out[column] = r.*f.integer;
                break;
            case ColumnLoad::Custom:
                out[column] = f.dump(r);
                break;
        }
    }
    return out;
}

// The values of a save of these columns, as the record holds them now, in
// the order given. A column the record cannot write is left out and logged.
template <ServerRow Record>
FieldList rowValues(const Record& r, std::initializer_list<std::string_view> columns) {
    const RowDescriptor<Record>& d = Record::rowDescriptor();
    FieldList out;
    for (std::string_view column : columns) {
        const RowField<Record>* f = d.field(column);
        if (f && f->load == ColumnLoad::Text) {
            out.emplace_back(std::string(column), textColumnValue(r.*f->text));
        } else if (f && f->load == ColumnLoad::Integer) {
            out.emplace_back(std::string(column), FieldValue(r.*f->integer));
        } else {
            logUnsavableColumn(d.table, column);
        }
    }
    return out;
}

}  // namespace game
