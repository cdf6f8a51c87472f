// The Range header of a file download: the first line of the input is the file's size, the
// rest the header. Whatever the header, the part sent lies inside the file and is not empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "http_range.h"

using namespace tableserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    std::uint64_t fileSize = 0;
    for (char c : input.substr(0, std::min<size_t>(line, 19))) {
        if (c >= '0' && c <= '9') fileSize = fileSize * 10 + static_cast<unsigned>(c - '0');
    }
    const std::string_view header =
        line == std::string_view::npos ? std::string_view() : input.substr(line + 1);
    const ByteRange r = parseByteRange(header, fileSize);
    const std::string what = std::string(header) + " of " + std::to_string(fileSize);
    switch (r.kind) {
        case ByteRange::Kind::Part:
            if (r.length == 0 || r.first >= fileSize || r.length > fileSize - r.first)
                fuzz::fault("a part outside the file", what,
                            std::to_string(r.first) + "+" + std::to_string(r.length));
            break;
        case ByteRange::Kind::Unsatisfiable:
            if (header.find("bytes=") == std::string_view::npos)
                fuzz::fault("unsatisfiable without a byte range", what, "");
            break;
        case ByteRange::Kind::Whole:
            break;
    }
    return 0;
}
