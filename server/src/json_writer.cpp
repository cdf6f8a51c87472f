/*
 * Turns rows into JSON text by appending to one string, so the nested parts need no temporaries of
 * their own. The array builder calls the row builder for each index, and that one sends column
 * names and values through the same escaper. Values leave as JSON strings or null, so a number
 * held in a column arrives quoted.
 */
#include "json_writer.h"

namespace tableserver {

void appendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        // Unsigned, so that a UTF-8 byte such as 0xC3 counts as 195 and is copied as it is; as a
        // signed char it would be negative and pass the test for control bytes below.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void appendJsonRow(std::string& out, const Rows& rows, size_t index) {
    const auto& row = rows.values[index];
    out.push_back('{');
    for (size_t i = 0; i < rows.columns.size(); ++i) {
        if (i) out.push_back(',');
        appendJsonString(out, rows.columns[i]);
        out.push_back(':');
        // A missing value and an empty one stay distinct: the first becomes null, the second "".
        if (row[i]) {
            appendJsonString(out, *row[i]);
        } else {
            out += "null";
        }
    }
    out.push_back('}');
}

std::string jsonRows(const Rows& rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.values.size(); ++i) {
        if (i) out.push_back(',');
        appendJsonRow(out, rows, i);
    }
    out.push_back(']');
    return out;
}

}  // namespace tableserver
