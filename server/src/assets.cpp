/*
 * Issues and checks expiring download tokens, and maps request paths to files below a root folder.
 * The store keeps three views of the same tokens under one mutex: expiry by token, tokens by
 * address, and addresses by count. Each change to an address's list must be followed by `recount`
 * with the old length, or the count view goes stale. Path lookup first checks the text, then the
 * file system, and page lookup builds on asset lookup.
 */
#include "assets.h"

#include <algorithm>
#include <random>
#include <vector>

namespace tableserver {

// A limit of 0 is raised to 1, so the newest token can still be held.
TokenStore::TokenStore(std::chrono::seconds lifetime, size_t perAddress, size_t maxTokens,
                       Clock clock)
    : lifetime_(lifetime),
      perAddress_(perAddress ? perAddress : 1),
      max_(maxTokens ? maxTokens : 1),
      clock_(std::move(clock)) {}

std::string TokenStore::issue(std::string_view address) {
    static const char* hex = "0123456789abcdef";
    auto now = clock_();
    std::lock_guard lock(mutex_);
    // Pruning walks every address: at most once a second, or when full.
    if (now >= nextPrune_ || tokens_.size() >= max_) {
        prune(now);
        nextPrune_ = now + std::chrono::seconds(1);
    }
    const std::string who(address);
    auto mine = byAddress_.find(who);
    if (mine != byAddress_.end() && mine->second.size() >= perAddress_) {
        // Dropping the caller's own oldest token also frees a place in the store, so the
        // full-store branch is not needed as well.
        dropOldest(who);
    } else if (tokens_.size() >= max_ && !holders_.empty()) {
        // A copy: the holder's entry goes while its oldest token is taken.
        const std::string largest = std::prev(holders_.end())->second;
        dropOldest(largest);
    }
    std::random_device random;
    std::string token;
    for (int i = 0; i < 8; ++i) {
        auto word = static_cast<unsigned>(random());
        // Eight words of 32 bits give 64 hex digits, lowest four bits first: 0x1234abcd is written
        // "dcba4321".
        for (int b = 0; b < 8; ++b) token.push_back(hex[(word >> (b * 4)) & 15]);
    }
    tokens_[token] = now + lifetime_;
    auto& list = byAddress_[who];
    const size_t before = list.size();
    list.push_back(token);
    recount(who, before);
    return token;
}

bool TokenStore::valid(std::string_view token) {
    auto now = clock_();
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return false;
    // A token is already expired at its exact expiry time, and `prune` uses the same boundary.
    return it->second > now;
}

// Moves an address to its new place in `holders_`. Growing from 2 to 3 tokens replaces {2,
// address} with {3, address}; falling to 0 removes the address from both maps.
void TokenStore::recount(const std::string& address, size_t before) {
    if (before > 0) holders_.erase({before, address});
    auto it = byAddress_.find(address);
    const size_t after = it == byAddress_.end() ? 0 : it->second.size();
    if (after > 0) {
        holders_.insert({after, address});
    } else if (it != byAddress_.end()) {
        byAddress_.erase(it);
    }
}

void TokenStore::dropOldest(const std::string& address) {
    auto it = byAddress_.find(address);
    if (it == byAddress_.end() || it->second.empty()) return;
    const size_t before = it->second.size();
    tokens_.erase(it->second.front());
    it->second.pop_front();
    recount(address, before);
}

void TokenStore::prune(std::chrono::steady_clock::time_point now) {
    // An address's tokens expire in the order they were made.
    std::vector<std::string> addresses;
    // The names are copied first because `recount` may erase entries from `byAddress_`, which
    // would break a loop running over it.
    for (const auto& [address, list] : byAddress_) addresses.push_back(address);
    for (const auto& address : addresses) {
        auto it = byAddress_.find(address);
        const size_t before = it->second.size();
        while (!it->second.empty()) {
            auto token = tokens_.find(it->second.front());
            if (token != tokens_.end() && token->second > now) break;
            if (token != tokens_.end()) tokens_.erase(token);
            it->second.pop_front();
        }
        if (it->second.size() != before) recount(address, before);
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
    // The bound includes the end so that a trailing slash yields an empty last part: "a/" is
    // refused at position 2.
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
    // canonical follows links and fails on a path that does not exist, so a missing file also ends
    // here.
    fs::path target = fs::canonical(base / fs::path(std::string(relative)), ec);
    if (ec) return std::nullopt;
    // Still inside the folder once every link is followed?
    auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    // Comparing whole path parts keeps "/data/files2" from passing as inside "/data/files".
    if (b != base.end()) return std::nullopt;
    if (!fs::is_regular_file(target, ec)) return std::nullopt;
    return target;
}

std::optional<std::filesystem::path> resolvePagePath(const std::filesystem::path& root,
                                                     std::string_view relative) {
    namespace fs = std::filesystem;
    // Leading slashes are dropped because `resolveAssetPath` refuses absolute paths.
    std::string_view trimmed = relative;
    while (!trimmed.empty() && trimmed.front() == '/') trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.back() == '/') {
        return resolveAssetPath(root, std::string(trimmed) + "index.html");
    }
    if (auto file = resolveAssetPath(root, trimmed)) return file;
    std::error_code ec;
    // A folder named without its slash fails the lookup above, as it is not a regular file; "news"
    // is then tried as "news/index.html".
    auto dir = resolveAssetPath(root, std::string(trimmed) + "/index.html");
    return dir && fs::is_regular_file(*dir, ec) ? dir : std::nullopt;
}

}  // namespace tableserver
