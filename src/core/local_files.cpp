/*
 * Keeps small whole-text files, one per key, on top of the platform's file object. Loading cleans
 * the line ends and, for a documents file that does not exist, goes through the save method with
 * an empty text, so a load can write. Saving tells the caller of a failure by its result and logs
 * it under a key made from the file's name.
 */
#include "core/local_files.h"

#include "platform/log.h"

namespace game {

namespace {

std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR goes only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR or one at
        // the very end stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

bool LocalFiles::dataSaveSys(const std::string& key, const std::string& text,
                             platform::Durability durability) {
    if (!files_.write(key, text, platform::BaseDir::Documents, durability)) {
        platform::Log::get().once(platform::LogLevel::Error, "dataSaveSys:" + key,
                                  "cannot write the local file \"" + key + "\"");
        return false;
    }
    if (excludeFromBackup_) files_.excludeFromBackup(key, platform::BaseDir::Documents);
    return true;
}

std::optional<std::string> LocalFiles::dataLoadSys(const std::string& key,
                                                   platform::BaseDir folder) {
    if (auto text = files_.read(key, folder)) return withoutCarriageReturns(*text);
    // Only a file that is not there is created; one that exists but cannot
    // be read keeps its content.
    if (folder == platform::BaseDir::Documents && !files_.exists(key, folder)) {
        dataSaveSys(key, "");
    }
    return std::nullopt;
}

}  // namespace game
