// A server reply body, as any status, through the reply classifier and the
// readers callers use on it.
#include "core/remote_table.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    game::HttpResult result;
    result.status = size > 0 && data[0] % 2 ? 500 : 200;
    result.response = std::string(fuzz::asText(data, size));
    const game::Reply reply = game::classifyReply(result);
    (void)game::readWhole(reply);
    (void)game::readCount(reply);
    if (reply.kind == game::ReplyKind::Json) (void)platform::dumpJson(reply.json);
    return 0;
}
