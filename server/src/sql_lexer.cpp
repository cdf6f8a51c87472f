/*
 * Cuts SQL text into the token list that the parser reads, in one pass from left to right. The
 * first character of each token picks its branch, and that branch moves the index past what it
 * took, so nothing is read twice. Text literals come out decoded, back-quoted names without their
 * quotes, and everything else as written. Input that fits no branch ends the run with a reason in
 * the error string and no partial list.
 */
#include "sql_lexer.h"

namespace tableserver {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Only ASCII letters count, so a byte of a multi-byte character is refused outside a text literal.
bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isWordChar(char c) {
    return isWordStart(c) || isDigit(c);
}

// A backslash inside a quoted literal takes the next character as it is
// (the game escapes ' " \ % _ so); the database's control escapes stay.
void appendEscaped(std::string& out, char c) {
    switch (c) {
        case '0':
            out.push_back('\0');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'Z':
            out.push_back('\x1a');
            break;
        default:
            out.push_back(c);
            break;
    }
}
}  // namespace

std::optional<std::vector<Token>> lexSql(std::string_view sql, std::string& error) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        Token t;
        if (isWordStart(c)) {
            size_t j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            t.kind = TokenKind::Word;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (isDigit(c)) {
            size_t j = i;
            while (j < n && isDigit(sql[j])) ++j;
            // "1." passes as a number, but ".5" does not, as no token starts with a dot.
            if (j < n && sql[j] == '.') {
                ++j;
                while (j < n && isDigit(sql[j])) ++j;
            }
            // Without this check "12ab" would split into the number 12 and the word ab; "1e5" and
            // "0x1F" are refused here too.
            if (j < n && isWordChar(sql[j])) {
                error = "malformed number";
                return std::nullopt;
            }
            t.kind = TokenKind::Number;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (c == '`') {
            size_t j = i + 1;
            while (j < n && isWordChar(sql[j])) ++j;
            // An empty name is refused as well. The text kept holds word characters only, so it
            // can be put between back quotes again without escaping.
            if (j >= n || sql[j] != '`' || j == i + 1) {
                error = "malformed quoted name";
                return std::nullopt;
            }
            t.kind = TokenKind::QuotedName;
            t.text = std::string(sql.substr(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == '\'' || c == '"') {
            const char quote = c;
            size_t j = i + 1;
            std::string value;
            bool closed = false;
            while (j < n) {
                char d = sql[j];
                if (d == '\\') {
                    // A backslash at the very end has nothing to escape; leaving the loop here
                    // reports the literal as unterminated.
                    if (j + 1 >= n) break;
                    appendEscaped(value, sql[j + 1]);
                    j += 2;
                } else if (d == quote) {
                    // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote
                    // is plain text.
                    if (j + 1 < n && sql[j + 1] == quote) {
                        value.push_back(quote);
                        j += 2;
                    } else {
                        closed = true;
                        ++j;
                        break;
                    }
                } else {
                    value.push_back(d);
                    ++j;
                }
            }
            if (!closed) {
                error = "unterminated text literal";
                return std::nullopt;
            }
            t.kind = TokenKind::String;
            t.text = std::move(value);
            i = j;
        } else {
            std::string_view two = sql.substr(i, 2);
            // Tested before the single symbols, or "--" would pass as two minus signs.
            if (two == "--" || two == "/*" || c == '#') {
                error = "comments are not accepted";
                return std::nullopt;
            }
            t.kind = TokenKind::Symbol;
            // Pairs go first, or "<=" would become "<" and "=".
            if (two == "<=" || two == ">=" || two == "<>" || two == "!=") {
                t.text = std::string(two);
                i += 2;
            } else if (c == '(' || c == ')' || c == ',' || c == ';' || c == '*' || c == '=' ||
                       c == '<' || c == '>' || c == '-') {
                t.text = std::string(1, c);
                ++i;
            } else {
                error = std::string("unexpected character '") + c + "'";
                return std::nullopt;
            }
        }
        tokens.push_back(std::move(t));
    }
    // Even empty text yields this token; the parser's peek() relies on the list having a last
    // entry.
    tokens.push_back(Token{TokenKind::End, ""});
    return tokens;
}

}  // namespace tableserver
