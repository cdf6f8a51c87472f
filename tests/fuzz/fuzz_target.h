#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/log.h"

// Every fuzz target defines this one entry; libFuzzer or our own mutation
// driver calls it with each input. It returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Lines of the parsers go nowhere, and "once" keys do not pile up over
// millions of inputs.
inline void quietLog() {
    platform::Log::get().reset();
    platform::Log::get().setSink([](platform::LogLevel, std::string_view) {});
}

}  // namespace fuzz
