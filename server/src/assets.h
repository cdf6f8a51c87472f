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
// token and then up to all its files with it.
class TokenStore {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    TokenStore(
        std::chrono::seconds lifetime, size_t maxTokens = 10000,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    std::string issue();
    bool valid(std::string_view token);

  private:
    void prune(std::chrono::steady_clock::time_point now);

    std::chrono::seconds lifetime_;
    size_t max_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> expiry_;
};

// The file that `relative` names inside `root`, or nothing when the path is
// malformed (absolute, empty parts, "." or "..", a backslash, a NUL), leaves
// the folder (also through a link), or is not a regular file.
std::optional<std::filesystem::path> resolveAssetPath(const std::filesystem::path& root,
                                                      std::string_view relative);

}  // namespace tableserver
