#pragma once

#include <string>
#include <string_view>

namespace tableserver {

// Form decoding as the endpoints read their bodies: "+" is a space and "%"
// with two hex digits is that byte. A "%" without two hex digits stays as it
// is, so that a raw value which was never encoded survives.
std::string formDecode(std::string_view in);

// The game's own encoding of a request text: a lone line feed becomes CR LF,
// then every byte other than 0-9, A-Z, a-z and space becomes "%XX", then
// every space becomes "+". Used by tests and the benchmark to speak as the
// game does.
std::string formEscape(std::string_view in);

}  // namespace tableserver
