#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// How hard a write tries to outlive the device: Synced files (the journals, the
// device's identity) are flushed to storage with their folder before the write
// counts as done, so a power cut leaves the old text or the new one, never less.
enum class Durability { Plain, Synced };

// Whole-file access below three folders. Paths are relative; a path that is
// absolute or climbs out with ".." is refused, so that server-given names
// can never leave their folder.
class Files {
  public:
    Files(std::filesystem::path resource, std::filesystem::path documents,
          std::filesystem::path temporary);

    const std::filesystem::path& root(BaseDir base) const;

    // The full path, or nothing when the relative path is not safe.
    std::optional<std::filesystem::path> resolve(const std::string& relative, BaseDir base) const;
    static bool isSafeRelative(const std::string& relative);

    std::optional<std::string> read(const std::string& relative, BaseDir base) const;
    // Creates or replaces the file; false when it cannot be written.
    // The resource folder is read-only and refuses writes.
    bool write(const std::string& relative, const std::string& content, BaseDir base,
               Durability durability = Durability::Plain);
    bool exists(const std::string& relative, BaseDir base) const;
    bool remove(const std::string& relative, BaseDir base);
    // Creates the folder and any missing parents.
    bool makeDir(const std::string& relative, BaseDir base);
    // Entry names of a folder ("." and ".." left out), sorted; nothing when it is not a folder.
    std::optional<std::vector<std::string>> list(const std::string& relative, BaseDir base) const;
    bool isDir(const std::string& relative, BaseDir base) const;

    // No desktop has a cloud backup: the call is recorded so tests can see it.
    void excludeFromBackup(const std::string& relative, BaseDir base);
    const std::vector<std::string>& excludedFromBackup() const { return excluded_; }
    // Files and folders flushed to storage so far, for tests.
    std::size_t syncs() const { return syncs_; }

  private:
    std::filesystem::path resource_, documents_, temporary_;
    std::vector<std::string> excluded_;
    std::size_t syncs_ = 0;
};

}  // namespace platform
