#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace game {

// The game's few small files: one whole text per key, in the documents
// folder unless the caller names the read-only resource folder.
class LocalFiles {
  public:
    // On iOS every saved file is kept out of the device's cloud backup.
    LocalFiles(platform::Files& files, bool excludeFromBackup)
        : files_(files), excludeFromBackup_(excludeFromBackup) {}

    // Creates or replaces the file. False when it cannot be written; the
    // failure is logged once per key, and callers whose data matters (the
    // device identity) must act on it. What a power cut must not take (the
    // journals, the identity) is saved Synced.
    bool dataSaveSys(const std::string& key, const std::string& text,
                     platform::Durability durability = platform::Durability::Plain);

    // The whole text with each CR LF turned into LF. A missing documents
    // file reads as nothing and is created empty, so the next read gives the
    // empty text.
    std::optional<std::string> dataLoadSys(const std::string& key,
                                           platform::BaseDir folder = platform::BaseDir::Documents);

  private:
    platform::Files& files_;
    bool excludeFromBackup_;
};

}  // namespace game
