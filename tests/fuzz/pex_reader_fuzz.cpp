// An emitter file as it comes from the resources or a download: the XML
// element reader and the emitter description built on it.
#include "fuzz/fuzz_target.h"
#include "platform/particles.h"
#include "xml_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view xml = fuzz::asText(data, size);
    (void)platform::readXmlElements(xml);
    if (auto params = platform::EmitterParams::parse(xml, "effects/fuzz.pex")) {
        (void)params->rate();
    }
    return 0;
}
