#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tableserver {

// Download tokens: random, handed out by the token address, good for any
// number of files until they expire. One download of the game fetches one
// token and then up to all its files with it. A live token is never taken
// back early: an address holding its share, or a full store, gets none.
class TokenStore {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    TokenStore(
        std::chrono::seconds lifetime, size_t perAddress = 1000, size_t maxTokens = 100000,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    // A new token for the client at `address`, or nothing when it holds
    // `perAddress` live tokens or the store is full.
    std::optional<std::string> issue(std::string_view address);
    bool valid(std::string_view token);

  private:
    struct Entry {
        std::chrono::steady_clock::time_point expiry;
        std::string address;
    };
    void prune(std::chrono::steady_clock::time_point now);

    std::chrono::seconds lifetime_;
    size_t perAddress_;
    size_t max_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> tokens_;
    std::map<std::string, size_t, std::less<>> perAddressCount_;
    std::chrono::steady_clock::time_point nextPrune_{};
};

// The file that `relative` names inside `root` (a page of the news or support
// folder), under the same rules as an asset; a folder names its index.html.
std::optional<std::filesystem::path> resolvePagePath(const std::filesystem::path& root,
                                                     std::string_view relative);

// The file that `relative` names inside `root`, or nothing when the path is
// malformed (absolute, empty parts, "." or "..", a backslash, a NUL), leaves
// the folder (also through a link), or is not a regular file.
std::optional<std::filesystem::path> resolveAssetPath(const std::filesystem::path& root,
                                                      std::string_view relative);

}  // namespace tableserver
