#include "assets.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tableserver {

TokenStore::TokenStore(std::chrono::seconds lifetime, size_t maxTokens, Clock clock)
    : lifetime_(lifetime), max_(maxTokens ? maxTokens : 1), clock_(std::move(clock)) {}

std::string TokenStore::issue() {
    static const char* hex = "0123456789abcdef";
    std::random_device random;
    std::string token;
    for (int i = 0; i < 8; ++i) {
        auto word = static_cast<unsigned>(random());
        for (int b = 0; b < 8; ++b) token.push_back(hex[(word >> (b * 4)) & 15]);
    }
    auto now = clock_();
    std::lock_guard lock(mutex_);
    prune(now);
    while (expiry_.size() >= max_) {
        // Full: the token that expires first goes.
        auto oldest = expiry_.begin();
        for (auto it = expiry_.begin(); it != expiry_.end(); ++it) {
            if (it->second < oldest->second) oldest = it;
        }
        expiry_.erase(oldest);
    }
    expiry_[token] = now + lifetime_;
    return token;
}

bool TokenStore::valid(std::string_view token) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = expiry_.find(token);
    if (it == expiry_.end()) return false;
    if (it->second <= now) {
        expiry_.erase(it);
        return false;
    }
    return true;
}

void TokenStore::prune(std::chrono::steady_clock::time_point now) {
    for (auto it = expiry_.begin(); it != expiry_.end();) {
        it = it->second <= now ? expiry_.erase(it) : std::next(it);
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

}  // namespace tableserver
