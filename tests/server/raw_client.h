#pragma once

// A raw socket client, to send exactly the bytes a hostile or slow client
// would and to see what the server does with its connection.

#include <chrono>
#include <string>

namespace tableserver::testing {

class RawClient {
  public:
    // `from`: the loopback address the client comes from (127.0.0.1 when none).
    explicit RawClient(int port, const char* from = nullptr);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // Everything the server has sent within `limit` (up to its close).
    std::string everything(std::chrono::milliseconds limit);
    bool send(const std::string& bytes);
    // One response (headers and a Content-Length body), or "" when the
    // server closed the connection or said nothing within `limit`.
    std::string response(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    // True when the server closes the connection within `limit`.
    bool closedWithin(std::chrono::milliseconds limit);

  private:
    bool readSome(std::chrono::steady_clock::time_point until);

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

// Request texts: a form POST with a Content-Length, or the same body sent
// chunked in pieces of `piece` bytes.
std::string formPost(const std::string& path, const std::string& body,
                     const std::string& extraHeaders = "");
std::string chunkedPost(const std::string& path, const std::string& body, size_t piece);
// The status of a response, 0 for none.
int statusOf(const std::string& response);

}  // namespace tableserver::testing
