#pragma once

#include <cstdint>
#include <string_view>

namespace tableserver {

// What a Range header asks of a file of a given size.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// A malformed header, or one that is not about bytes, gives the whole file.
// Several ranges give the one span that covers every satisfiable one, so
// overlapping ranges never send a byte twice.
ByteRange parseByteRange(std::string_view header, std::uint64_t size);

}  // namespace tableserver
