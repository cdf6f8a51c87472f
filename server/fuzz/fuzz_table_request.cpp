// The table endpoint's request splitter: an accepted request, written out
// again field by field, splits into the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "form_codec.h"
#include "fuzz_support.h"
#include "table_request.h"

using namespace tableserver;

namespace {
// Turns a parsed request back into the text form its parser reads, so that the target below can
// split it a second time and compare. Each kind has a fixed field order, which makes the written
// text stand for the fields whatever order the input used. A missing proof is left out, while an
// empty one is still written.
std::string write(const TableRequest& r) {
    if (r.kind == TableRequest::Kind::Clock) return "getTime";
    if (r.kind == TableRequest::Kind::Load) {
        return "type@" + r.type + "&findCase@load&table@" + r.table + "&key@" + r.key + "&limit@" +
               r.limit + "&offset@" + r.offset + "&order@" + r.order;
    }
    std::string out = "findCase@save&table@" + r.table + "&key@" + r.key + "&values@" + r.values +
                      "&autoTime@" + r.autoTime;
    if (r.proof) out += "&proof@" + *r.proof;
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto first = parseTableRequest(formDecode(body), error);
    if (!first) return 0;
    const std::string text = write(*first);
    // No form decoding here: `write` gives decoded text, and a second decoding could alter a "%"
    // or "+" in a value.
    auto second = parseTableRequest(text, error);
    if (!second) fuzz::fault("the request written out does not split", text, error);
    if (write(*second) != text) fuzz::fault("the fields changed", text, write(*second));
    return 0;
}
