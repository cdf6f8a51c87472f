#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"

namespace tableserver {

enum class ParamKind { Null, Integer, Text };

// One value bound to a "?" of a prepared statement.
struct Param {
    ParamKind kind = ParamKind::Null;
    long long integer = 0;
    std::string text;
    // A text that the client wrote as a number literal.
    bool numberLiteral = false;

    static Param null() { return Param{}; }
    static Param ofInteger(long long v) { return Param{ParamKind::Integer, v, {}, false}; }
    static Param ofText(std::string v) { return Param{ParamKind::Text, 0, std::move(v), false}; }
    static Param ofNumberText(std::string v) {
        return Param{ParamKind::Text, 0, std::move(v), true};
    }
};

// SQL rebuilt by the server from a parsed client text: only names checked
// against the schema, fixed keywords and "?" placeholders; every client
// value is in `params`. `shape` is the statement with its literals reduced
// to their kinds (N number, S text, U null), the terms of AND and OR sorted,
// and a repeated OR term, IN list element or VALUES row counted once.
struct Compiled {
    std::string sql;
    std::vector<Param> params;
    // Beside each param: the column it is compared with or inserted into,
    // "SET " and the column for a value it writes to a row, "" for a count.
    std::vector<std::string> columns;
    std::string shape;
    // The most alternatives one of those collapsed lists held (OR terms, IN
    // elements, VALUES rows): a shape alone does not bound it.
    size_t repeats = 1;
    // The row counts of every LIMIT.
    std::vector<long long> limits;
};

struct CompiledStatement : Compiled {
    bool returnsRows = false;
    // An INSERT: its table, columns and rows. The first rows * columns
    // params are the rows' values, row by row.
    struct Insert {
        std::string table;
        std::vector<std::string> columns;
        size_t rows = 0;
        bool upsert = false;  // ON DUPLICATE KEY UPDATE
    };
    std::optional<Insert> insert;
};

// A where fragment of the table endpoint: comparisons of a column with a
// number or a quoted text (=, <>, !=, <, >, <=, >=), LIKE with a quoted text,
// IN lists, joined by AND and OR with parentheses. The result holds no
// "WHERE".
std::optional<Compiled> compileCondition(std::string_view fragment, const TableInfo& table,
                                         const NameResolver& names, std::string& error);

// An order list of the table endpoint: columns, each with ASC or DESC,
// joined by ",". The result holds no "ORDER BY".
std::optional<Compiled> compileOrder(std::string_view order, const TableInfo& table,
                                     const NameResolver& names, std::string& error);

// One statement of the SQL endpoint: SELECT (with UNION), INSERT (with ON
// DUPLICATE KEY UPDATE), UPDATE or DELETE over checked names, at most one
// trailing ";".
std::optional<CompiledStatement> compileStatement(std::string_view sql, const NameResolver& names,
                                                  std::string& error);

// The text of a number literal as a bound value: a whole number that fits
// becomes an integer, anything else text.
Param numberParam(const std::string& text);

// The bound pattern of a LIKE that matches only `text`.
std::string likeLiteral(std::string_view text);

}  // namespace tableserver
