#include "core/platform_http_client.h"

namespace game {

void PlatformHttpClient::post(const std::string& url, const HttpHeaders& headers,
                              const std::string& body, HttpCallback done) {
    if (!done) done = [](const HttpResult&) {};
    http_.post(url, headers, body, std::move(done));
}

}  // namespace game
