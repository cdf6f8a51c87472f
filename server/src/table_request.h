#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tableserver {

// The field that carries the transfer password of an account rebinding: a
// save of `ids` may end with "&proof@" and the typed password.
inline constexpr std::string_view kProofField = "proof";
// The body of a clock request.
inline constexpr std::string_view kClockRequest = "getTime";

struct TableRequest {
    enum class Kind { Clock, Load, Save };
    Kind kind = Kind::Clock;
    std::string type;  // load: first, all or count
    std::string table;
    std::string key;
    std::string limit;
    std::string offset;
    std::string order;
    std::string values;
    std::string autoTime;
    std::optional<std::string> proof;
};

// Splits the form-decoded body of the table endpoint into its fields.
//
// The fields come in a fixed order (load: type, findCase, table, key, limit,
// offset, order; save: findCase, table, key, values, autoTime and, for a
// rebinding, proof). A boundary is "&" followed by the name of the field
// that comes next and "@". The fields before the one that may hold a
// player's text are found from the start, the fields after it from the end,
// so that text keeps every "&" and "@" it holds: in a load that field is
// `key` (a name condition carries the typed name), in a save `values`.
std::optional<TableRequest> parseTableRequest(std::string_view body, std::string& error);

}  // namespace tableserver
