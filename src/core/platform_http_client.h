#pragma once

#include <string>
#include <utility>

#include "core/http_client.h"
#include "platform/http.h"

namespace game {

// The header that names the device a request comes from: the identity its
// account's `ids` row holds. The reference server lets a request write the
// rows of that account only; a server that ignores it still works.
inline constexpr const char* kDeviceHeader = "X-Device-Key";

// The server protocol's POST on the platform's HTTP client, whose
// completions already run between frames. Every request names the device
// once the title has read its identity.
class PlatformHttpClient : public HttpClient {
  public:
    explicit PlatformHttpClient(platform::Http& http) : http_(http) {}
    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override;

    // The device's identity (the local file "uuid"); "" names none.
    void setDevice(std::string identity) { device_ = std::move(identity); }
    const std::string& device() const { return device_; }

  private:
    platform::Http& http_;
    std::string device_;
};

}  // namespace game
