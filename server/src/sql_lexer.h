#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tableserver {

enum class TokenKind { Word, QuotedName, Number, String, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    // Word and Symbol: as written. QuotedName: the name between the back
    // quotes. Number: the digits as written. String: the value the literal
    // stands for: a backslash takes the next character as it is, except the
    // control escapes \0 \b \n \r \t \Z.
    std::string text;
};

// Splits SQL text into tokens. Comments, unknown characters, unterminated
// literals and back-quoted names with anything but letters, digits and "_"
// are refused (nullopt, with the reason in `error`).
std::optional<std::vector<Token>> lexSql(std::string_view sql, std::string& error);

}  // namespace tableserver
