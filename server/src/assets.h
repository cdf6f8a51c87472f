#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tableserver {

// Download tokens: random, handed out by the token address, good for any
// number of files until they expire. One download of the game fetches one
// token and then up to all its files with it. An address that holds its
// share gets a new token for its oldest one, so no address is ever locked
// out; a full store makes room by taking the oldest token of the address
// that holds the most, so no one address can fill it for the others.
class TokenStore {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    TokenStore(
        std::chrono::seconds lifetime, size_t perAddress = 1000, size_t maxTokens = 100000,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    // A new token for the client at `address`.
    std::string issue(std::string_view address);
    bool valid(std::string_view token);

  private:
    void prune(std::chrono::steady_clock::time_point now);
    // Takes the oldest token of `address` (which holds some).
    void dropOldest(const std::string& address);
    void recount(const std::string& address, size_t before);

    std::chrono::seconds lifetime_;
    size_t perAddress_;
    size_t max_;
    Clock clock_;
    std::mutex mutex_;
    // Each token's expiry; each address's tokens, oldest first; and the
    // addresses by how many they hold.
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> tokens_;
    std::map<std::string, std::deque<std::string>, std::less<>> byAddress_;
    std::set<std::pair<size_t, std::string>> holders_;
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
