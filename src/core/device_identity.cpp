/*
 * Reads, checks and saves the identity that ties the device to its account. readDeviceIdentity
 * sorts the file's content into held, missing or lost and returns damaged text, which the caller
 * can pass to saveDeviceIdentity to be kept.
 */
#include "core/device_identity.h"

#include <cctype>

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

// More than an identity holds is garbage; kept aside only so far.
constexpr std::size_t kKeptDamage = 4096;

}  // namespace

bool isDeviceIdentity(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

StoredIdentity readDeviceIdentity(LocalFiles& files, bool usedBefore) {
    StoredIdentity out;
    const std::string text = files.dataLoadSys(kIdentityFile).value_or("");
    // Whitespace around the identity, such as a final line break, does no harm.
    const std::string identity(trimmed(text));
    if (isDeviceIdentity(identity)) {
        out.state = StoredIdentity::State::Held;
        out.identity = identity;
        return out;
    }
    out.damaged = text.substr(0, kKeptDamage);
    // A file with other content is lost even on an unused device; an empty or absent one only if
    // the device was used.
    out.state = identity.empty() && !usedBefore ? StoredIdentity::State::Missing
                                                : StoredIdentity::State::Lost;
    if (out.state == StoredIdentity::State::Lost)
        platform::logError("the device identity is lost (" + std::to_string(text.size()) +
                           " bytes that are no identity)");
    return out;
}

bool saveDeviceIdentity(LocalFiles& files, const std::string& identity,
                        const std::string& damaged) {
    // Written first, so the old text is set aside before the identity file is overwritten.
    if (!damaged.empty()) files.dataSaveSys(kLostIdentityFile, damaged);
    return files.dataSaveSys(kIdentityFile, identity, platform::Durability::Synced);
}

}  // namespace game
