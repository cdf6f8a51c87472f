/*
 * Reads, writes and lists files named by a relative path under one of three root folders. Reads
 * and changes on disk go through resolve(), which refuses a path by its text alone before it is
 * joined to the root. Filesystem calls take error codes, so their failures come back as false or
 * an empty optional. The resource folder is read-only here: write, remove and makeDir turn it down
 * first.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"

namespace platform {

namespace fs = std::filesystem;

Files::Files(fs::path resource, fs::path documents, fs::path temporary)
    : resource_(std::move(resource)),
      documents_(std::move(documents)),
      temporary_(std::move(temporary)) {}

const fs::path& Files::root(BaseDir base) const {
    switch (base) {
        case BaseDir::Resource:
            return resource_;
        case BaseDir::Documents:
            return documents_;
        case BaseDir::Temporary:
            return temporary_;
    }
    return resource_;
}

bool Files::isSafeRelative(const std::string& relative) {
    // System calls stop at the first zero byte, so a path holding one would be checked as one name
    // and opened as another.
    if (relative.find('\0') != std::string::npos) return false;
    if (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) return false;
    const fs::path p(relative);
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole components: "a/../b" is refused, while "a..b/c" passes. Empty text has no
    // components and passes too; it stands for the root itself.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<fs::path> Files::resolve(const std::string& relative, BaseDir base) const {
    if (!isSafeRelative(relative)) {
        // The path is part of the key, so two different refused paths count as two messages.
        Log::get().once(LogLevel::Warn, "unsafe-path:" + relative,
                        "refused a path outside its folder: " + relative);
        return std::nullopt;
    }
    // Joining an empty path would add a trailing slash to the root.
    if (relative.empty()) return root(base);
    return root(base) / relative;
}

std::optional<std::string> Files::read(const std::string& relative, BaseDir base) const {
    auto p = resolve(relative, base);
    if (!p) return std::nullopt;
    std::error_code ec;
    // Opening a folder for reading can succeed on Linux, so what is not a regular file is turned
    // away first.
    if (!fs::is_regular_file(*p, ec)) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // For an empty file this sets the fail bit on ss, not on in, so the result is an empty string
    // and not a failure.
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

namespace {

// The whole text into a new file; with `sync`, flushed to storage before it is closed.
bool writeNewFile(const fs::path& path, const std::string& content, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write() may take just part of the data: of 10 bytes with 4 taken, the next round sends the
    // other 6. An interrupted call is repeated, and a return of 0 counts as failure, so the loop
    // cannot spin.
    for (std::size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (ok && sync) ok = ::fsync(fd) == 0;
    // close() stands first in the expression so that the descriptor is released even after a
    // failed step.
    return ::close(fd) == 0 && ok;
}

// Flushes a folder's entries (a rename in it) to storage.
bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool Files::write(const std::string& relative, const std::string& content, BaseDir base,
                  Durability durability) {
    if (base == BaseDir::Resource || relative.empty()) return false;
    auto p = resolve(relative, base);
    if (!p) return false;
    const bool sync = durability == Durability::Synced;
    // Write beside and rename, so that a failed write never leaves half a file.
    fs::path tmp = *p;
    // The suffix goes on the full name, which keeps both files in one folder, as an atomic rename
    // needs. Writes to the same path share this name, so they must not overlap.
    tmp += ".tmp-write";
    std::error_code ec;
    if (!writeNewFile(tmp, content, sync)) {
        fs::remove(tmp, ec);
        return false;
    }
    // A synced write that succeeds adds two to the count: one for the content, one for the folder.
    if (sync) ++syncs_;
    fs::rename(tmp, *p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    // The rename lives in the folder: without its flush a power cut may bring back the old
    // entry, or none.
    if (sync) {
        // The new content is already in place at this point; false says just that the rename may
        // not outlast a power cut.
        if (!syncFolder(p->parent_path())) return false;
        ++syncs_;
    }
    return true;
}

bool Files::exists(const std::string& relative, BaseDir base) const {
    auto p = resolve(relative, base);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

bool Files::remove(const std::string& relative, BaseDir base) {
    if (base == BaseDir::Resource || relative.empty()) return false;
    auto p = resolve(relative, base);
    if (!p) return false;
    std::error_code ec;
    // False also when nothing was there. A folder goes only if it is empty.
    return fs::remove(*p, ec);
}

bool Files::makeDir(const std::string& relative, BaseDir base) {
    if (base == BaseDir::Resource) return false;
    auto p = resolve(relative, base);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    // Judged by the outcome, because create_directories returns false for a folder that already
    // existed.
    return fs::is_directory(*p, ec);
}

std::optional<std::vector<std::string>> Files::list(const std::string& relative,
                                                    BaseDir base) const {
    auto p = resolve(relative, base);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(*p, ec)) return std::nullopt;
    std::vector<std::string> names;
    for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // A failed increment also ends the loop, so without this test a listing cut short would pass
    // for a complete one.
    if (ec) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::isDir(const std::string& relative, BaseDir base) const {
    auto p = resolve(relative, base);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

void Files::excludeFromBackup(const std::string& relative, BaseDir base) {
    (void)base;
    excluded_.push_back(relative);
}

}  // namespace platform
