#include "assets.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tableserver {

TokenStore::TokenStore(std::chrono::seconds lifetime, size_t perAddress, size_t maxTokens,
                       Clock clock)
    : lifetime_(lifetime),
      perAddress_(perAddress ? perAddress : 1),
      max_(maxTokens ? maxTokens : 1),
      clock_(std::move(clock)) {}

std::optional<std::string> TokenStore::issue(std::string_view address) {
    static const char* hex = "0123456789abcdef";
    auto now = clock_();
    std::lock_guard lock(mutex_);
    // Pruning walks every token: at most once a second, or when full.
    if (now >= nextPrune_ || tokens_.size() >= max_) {
        prune(now);
        nextPrune_ = now + std::chrono::seconds(1);
    }
    auto held = perAddressCount_.find(address);
    if (tokens_.size() >= max_ || (held != perAddressCount_.end() && held->second >= perAddress_)) {
        return std::nullopt;
    }
    std::random_device random;
    std::string token;
    for (int i = 0; i < 8; ++i) {
        auto word = static_cast<unsigned>(random());
        for (int b = 0; b < 8; ++b) token.push_back(hex[(word >> (b * 4)) & 15]);
    }
    tokens_[token] = Entry{now + lifetime_, std::string(address)};
    ++perAddressCount_[std::string(address)];
    return token;
}

bool TokenStore::valid(std::string_view token) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return false;
    return it->second.expiry > now;
}

void TokenStore::prune(std::chrono::steady_clock::time_point now) {
    for (auto it = tokens_.begin(); it != tokens_.end();) {
        if (it->second.expiry > now) {
            ++it;
            continue;
        }
        auto count = perAddressCount_.find(it->second.address);
        if (count != perAddressCount_.end() && --count->second == 0) perAddressCount_.erase(count);
        it = tokens_.erase(it);
    }
}

std::optional<std::filesystem::path> resolveAssetPath(const std::filesystem::path& root,
                                                      std::string_view relative) {
    namespace fs = std::filesystem;
    if (relative.empty() || relative.front() == '/') return std::nullopt;
    if (relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find('/', pos);
        std::string_view part =
            relative.substr(pos, end == std::string_view::npos ? relative.size() - pos : end - pos);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    fs::path target = fs::canonical(base / fs::path(std::string(relative)), ec);
    if (ec) return std::nullopt;
    // Still inside the folder once every link is followed?
    auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (b != base.end()) return std::nullopt;
    if (!fs::is_regular_file(target, ec)) return std::nullopt;
    return target;
}

std::optional<std::filesystem::path> resolvePagePath(const std::filesystem::path& root,
                                                     std::string_view relative) {
    namespace fs = std::filesystem;
    std::string_view trimmed = relative;
    while (!trimmed.empty() && trimmed.front() == '/') trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.back() == '/') {
        return resolveAssetPath(root, std::string(trimmed) + "index.html");
    }
    if (auto file = resolveAssetPath(root, trimmed)) return file;
    std::error_code ec;
    auto dir = resolveAssetPath(root, std::string(trimmed) + "/index.html");
    return dir && fs::is_regular_file(*dir, ec) ? dir : std::nullopt;
}

}  // namespace tableserver
