#pragma once

// An HTTP layer between the protocol and a server (in memory or real) that
// breaks one chosen write and answers everything between frames, never
// inside post().

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/http_client.h"

namespace game::testing {

enum class Fault {
    None,
    Transport,  // never reaches the server
    Refused,    // the server answers its refusal and changes nothing
    LostReply,  // the server applies it, the answer is lost
    Unclear,    // the server applies it, an error page comes back instead of the answer
};

inline const char* faultName(Fault f) {
    switch (f) {
        case Fault::None:
            return "none";
        case Fault::Transport:
            return "transport error";
        case Fault::Refused:
            return "refused reply";
        case Fault::LostReply:
            return "reply lost after the server applied it";
        case Fault::Unclear:
            return "an error page instead of the reply";
    }
    return "?";
}

class FaultyHttpClient : public HttpClient {
  public:
    explicit FaultyHttpClient(HttpClient& server) : server_(server) {}

    // Every send of the write that comes `index`-th (from 0) among the
    // distinct writes (saves and SQL) meets the fault, resends included.
    void breakWrite(std::size_t index, Fault fault) {
        target_ = index;
        fault_ = fault;
    }
    void heal() { fault_ = Fault::None; }

    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        ++posts;
        const Fault fault = faultFor(body);
        auto later = [this, done](HttpResult r) {
            if (done) answers_.push_back([done, r] { done(r); });
        };
        const HttpResult lost{true, "", 0, {}, "connection reset"};
        switch (fault) {
            case Fault::Transport:
                later(lost);
                return;
            case Fault::Refused:
                // The server's words: "MISS" to a statement, "REFUSED" to a save.
                later(
                    {false, body.rfind("sql=", 0) == 0 ? "MISS: refused" : "REFUSED", 200, {}, {}});
                return;
            case Fault::LostReply:
                server_.post(url, headers, body, [later, lost](const HttpResult&) { later(lost); });
                return;
            case Fault::Unclear:
                server_.post(url, headers, body, [later](const HttpResult&) {
                    later({false, "<html>500 Internal Server Error</html>", 500, {}, {}});
                });
                return;
            case Fault::None:
                server_.post(url, headers, body, later);
                return;
        }
    }

    // Runs the answers, and those of the requests they send, until none waits.
    void pump() {
        while (!answers_.empty()) {
            auto next = std::move(answers_.front());
            answers_.pop_front();
            next();
        }
    }

    std::size_t posts = 0;

  private:
    static bool isWrite(const std::string& body) {
        return body.rfind("sql=", 0) == 0 || body.find("findCase%40save") != std::string::npos;
    }
    Fault faultFor(const std::string& body) {
        if (!isWrite(body)) return Fault::None;
        std::size_t index = 0;
        while (index < writes_.size() && writes_[index] != body) ++index;
        if (index == writes_.size()) writes_.push_back(body);
        return index == target_ ? fault_ : Fault::None;
    }

    HttpClient& server_;
    std::vector<std::string> writes_;
    std::size_t target_ = 0;
    Fault fault_ = Fault::None;
    std::deque<std::function<void()>> answers_;
};

}  // namespace game::testing
