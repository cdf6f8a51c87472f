/*
 * Counts the POST requests passing through a transport, by kind and table. CountingTransport wraps
 * another transport and hands each POST body to a shared SentRequests before passing the request
 * on; cancel and poll go straight through. count decodes the body and picks its two keys, and
 * toJson turns the counts into nested objects.
 */
#include "app/sent_requests.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace game::app {

namespace {

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits have to be there and be hexadecimal; otherwise the "%" is copied as it
        // stands, so "100%" and "%zz" survive. A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of "name@value" among the request's "&"-joined fields (values of a save are escaped
// once more, so no "&" inside them splits a field).
std::string field(const std::string& text, const std::string& name) {
    const std::string head = name + "@";
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('&', from), text.size());
        // The name must start the field. In "findCase@load&table@users" the second field starts at
        // 14, so looking for "table" returns the 5 characters from 20 on: "users".
        if (text.compare(from, head.size(), head) == 0)
            return text.substr(from + head.size(), end - from - head.size());
        from = end + 1;
    }
    return "";
}

// The first table a statement names: after FROM, INTO or UPDATE.
std::string statementTable(const std::string& statement) {
    std::size_t best = std::string::npos;
    for (const char* word : {"FROM `", "INTO `", "UPDATE `"}) {
        // The match nearest the start wins, whatever the order of the words. For "SELECT * FROM
        // `masters`" the match is at 9 and best becomes 15, the first letter of the name.
        const std::size_t at = statement.find(word);
        if (at != std::string::npos && (best == std::string::npos || at < best))
            best = at + std::string_view(word).size();
    }
    if (best == std::string::npos) return "?";
    return statement.substr(best, statement.find('`', best) - best);
}

class CountingTransport : public platform::HttpTransport {
  public:
    CountingTransport(std::unique_ptr<platform::HttpTransport> inner,
                      std::shared_ptr<SentRequests> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}
    void start(const platform::TransportRequest& request) override {
        // Counted before the start, so a request that later fails or is cancelled still counts.
        if (request.method == "POST") sent_->count(request.body);
        inner_->start(request);
    }
    void cancel(std::uint64_t id) override { inner_->cancel(id); }
    std::vector<platform::TransportEvent> poll() override { return inner_->poll(); }

  private:
    std::unique_ptr<platform::HttpTransport> inner_;
    // Shared, so that the counts can be read while the transport belongs to someone else.
    std::shared_ptr<SentRequests> sent_;
};

}  // namespace

void SentRequests::count(const std::string& body) {
    if (body.rfind("sql=", 0) == 0) {
        ++counts_["sql"][statementTable(percentDecoded(body.substr(4)))];
        return;
    }
    const std::string text = percentDecoded(body);
    const std::string kind = field(text, "findCase");
    if (kind.empty()) {
        // A body without findCase is filed under its first field, or under the whole text when it
        // holds no "&".
        ++counts_["other"][text.substr(0, text.find('&'))];
        return;
    }
    ++counts_[kind][field(text, "table")];
}

platform::Json SentRequests::toJson() const {
    platform::Json out = platform::Json::object();
    for (const auto& [kind, tables] : counts_)
        for (const auto& [table, n] : tables) out[kind][table] = n;
    return out;
}

std::unique_ptr<platform::HttpTransport> countingTransport(
    std::unique_ptr<platform::HttpTransport> inner, std::shared_ptr<SentRequests> sent) {
    return std::make_unique<CountingTransport>(std::move(inner), std::move(sent));
}

}  // namespace game::app
