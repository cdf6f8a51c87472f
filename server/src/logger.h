#pragma once

#include "platform/log.h"

namespace tableserver {

// The server logs through the program-independent logger of the platform
// layer; each server owns its instance (level, line cap, rate from its settings).
using Logger = platform::Log;
using LogLevel = platform::LogLevel;

}  // namespace tableserver
