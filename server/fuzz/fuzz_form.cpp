// The form decoder: decoding what the game's encoder wrote gives the text
// back (a lone line feed travels as CR LF).
#include <cstddef>
#include <cstdint>

#include "form_codec.h"
#include "fuzz_support.h"

using namespace tableserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    formDecode(text);
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) expected.push_back('\r');
        expected.push_back(text[i]);
    }
    const std::string back = formDecode(formEscape(text));
    if (back != expected) fuzz::fault("decode(escape(x)) differs", expected, back);
    return 0;
}
