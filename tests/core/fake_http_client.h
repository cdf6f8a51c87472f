#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/http_client.h"

namespace game::testing {

// Records every POST and answers them only when the test says so, so that
// completions never run inside post().
class FakeHttpClient : public HttpClient {
  public:
    struct Request {
        std::string url;
        HttpHeaders headers;
        std::string body;
        HttpCallback done;
        bool answered = false;

        std::string header(const std::string& name) const {
            for (const auto& [k, v] : headers)
                if (k == name) return v;
            return {};
        }
        bool hasHeader(const std::string& name) const {
            for (const auto& h : headers)
                if (h.first == name) return true;
            return false;
        }
    };

    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        sent.push_back({url, headers, body, std::move(done)});
    }

    // Answers the oldest request not yet answered; false when none waits.
    bool answer(const HttpResult& result) {
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].answered) continue;
            sent[i].answered = true;
            HttpCallback done = sent[i].done;  // post() may grow `sent` meanwhile
            if (done) done(result);
            return true;
        }
        return false;
    }
    bool reply(const std::string& text) { return answer({false, text, 200, {}, {}}); }
    bool fail() { return answer({true, "", 0, {}, "refused"}); }

    std::size_t waiting() const {
        std::size_t n = 0;
        for (const auto& r : sent) n += r.answered ? 0 : 1;
        return n;
    }

    std::vector<Request> sent;
};

}  // namespace game::testing
