/*
 * Gives the fuzz targets a catalogue read line by line from the schema files, a way to turn
 * compiled SQL and its parameters back into plain text, and a common way to fail. A target
 * compiles its input against the catalogue, renders the result, compiles that again and calls
 * `fault` when the two differ. Failures end in abort, whose SIGABRT a driver can catch to keep the
 * input.
 */
#pragma once

// Shared by the fuzz targets of the server's parsers: the catalogue of the
// real schema and the rebuilt statements with their values put back.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "catalog.h"
#include "sql_parser.h"

namespace tableserver::fuzz {

// The tables of server/schema (a score table as "score1").
inline Catalog schemaCatalog() {
    Catalog catalog;
    std::vector<TableInfo> tables;
    for (const char* file : {"main.sql", "sub.sql", "subex.sql", "raid_score.sql"}) {
        std::ifstream in(std::string(FUZZ_SCHEMA_DIR) + "/" + file);
        std::string line;
        TableInfo* open = nullptr;
        while (std::getline(in, line)) {
            const std::string create = "CREATE TABLE IF NOT EXISTS `";
            if (line.rfind(create, 0) == 0) {
                size_t end = line.find('`', create.size());
                TableInfo t;
                t.name = line.substr(create.size(), end - create.size());
                if (t.name == "@TABLE@") t.name = "score1";
                size_t like = line.find("LIKE `");
                if (like != std::string::npos) {
                    std::string base = line.substr(like + 6, line.find('`', like + 6) - like - 6);
                    for (const auto& b : tables) {
                        // A LIKE table has no column lines of its own, so it copies those of its
                        // base, which must have been read earlier.
                        if (b.name == base) t.columns = b.columns;
                    }
                    tables.push_back(t);
                    open = nullptr;
                } else {
                    tables.push_back(t);
                    // The pointer stays good while column lines are read, because `tables` grows
                    // only at the next CREATE line, which sets `open` anew.
                    open = &tables.back();
                }
                continue;
            }
            if (!open) continue;
            if (line.rfind(")", 0) == 0) {
                open = nullptr;
                continue;
            }
            if (line.rfind("  `", 0) != 0) continue;
            // The name starts at 3, after two spaces and a backquote. For "  `id` BIGINT" the
            // closing quote is at 5, the name is "id" and the type starts at 7.
            size_t end = line.find('`', 3);
            std::string type = line.substr(end + 2);
            ColumnKind kind = type.rfind("BIGINT", 0) == 0   ? ColumnKind::Integer
                              : type.rfind("DOUBLE", 0) == 0 ? ColumnKind::Real
                                                             : ColumnKind::Text;
            open->columns.push_back(ColumnInfo{line.substr(3, end - 3), kind});
        }
    }
    if (tables.empty()) {
        std::fprintf(stderr, "no schema in %s\n", FUZZ_SCHEMA_DIR);
        std::abort();
    }
    for (auto& t : tables) catalog.add(std::move(t));
    return catalog;
}

// `sql` with each "?" replaced by its value written as a literal.
inline std::string render(const std::string& sql, const std::vector<Param>& params) {
    std::string out;
    size_t next = 0;
    // Only `sql` is scanned for marks, so a "?" inside a value is copied as it is.
    for (char c : sql) {
        if (c != '?') {
            out.push_back(c);
            continue;
        }
        if (next >= params.size()) std::abort();
        const Param& p = params[next++];
        switch (p.kind) {
            case ParamKind::Null:
                out += "NULL";
                break;
            case ParamKind::Integer:
                out += std::to_string(p.integer);
                break;
            case ParamKind::Text:
                // A number kept as text goes back without quotes, so that it is read as a number
                // again.
                if (p.numberLiteral) {
                    out += p.text;
                    break;
                }
                out.push_back('\'');
                for (char t : p.text) {
                    // Quotes and backslashes are escaped so the literal ends where the value does:
                    // a'b becomes 'a\'b'.
                    if (t == '\'' || t == '\\') out.push_back('\\');
                    if (t == '\0') {
                        out += "\\0";
                        continue;
                    }
                    out.push_back(t);
                }
                out.push_back('\'');
                break;
        }
    }
    if (next != params.size()) std::abort();
    return out;
}

// Being noreturn, it lets a caller use a result straight after the check that reports it missing.
[[noreturn]] inline void fault(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace tableserver::fuzz
