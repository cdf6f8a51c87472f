#pragma once

// The device's identity: the local file "uuid", which binds the device to its account on
// the server. A version-4 UUID in its 36-character text form.

#include <string>
#include <string_view>

#include "core/local_files.h"

namespace game {

inline constexpr const char* kIdentityFile = "uuid";
// Where a damaged identity's text is kept when a new one replaces it.
inline constexpr const char* kLostIdentityFile = "uuid.lost";

// Whether the text is an identity: hexadecimal digits (either case) in groups of 8, 4, 4, 4
// and 12 joined by hyphens.
bool isDeviceIdentity(std::string_view text);

struct StoredIdentity {
    enum class State {
        Held,     // `identity` is the device's
        Missing,  // a device never used: none was made yet
        Lost,     // damaged, or gone from a device that was used (`damaged`: what the file held)
    };
    State state = State::Missing;
    std::string identity;
    std::string damaged;
};

// Reads the identity. No file, or an empty one, is a first launch unless `usedBefore` (the
// device holds journals of an account), when the identity counts as lost.
StoredIdentity readDeviceIdentity(LocalFiles& files, bool usedBefore);

// Saves the identity, flushed to storage; a damaged text it replaces is kept aside first.
bool saveDeviceIdentity(LocalFiles& files, const std::string& identity,
                        const std::string& damaged = {});

}  // namespace game
