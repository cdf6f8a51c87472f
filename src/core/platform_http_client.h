#pragma once

#include "core/http_client.h"
#include "platform/http.h"

namespace game {

// The server protocol's POST on the platform's HTTP client, whose
// completions already run between frames.
class PlatformHttpClient : public HttpClient {
  public:
    explicit PlatformHttpClient(platform::Http& http) : http_(http) {}
    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override;

  private:
    platform::Http& http_;
};

}  // namespace game
