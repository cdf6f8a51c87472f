/*
 * Forwards each POST to the platform client, adding the device header once an identity is set and
 * replacing an empty callback with one that does nothing.
 */
#include "core/platform_http_client.h"

namespace game {

void PlatformHttpClient::post(const std::string& url, const HttpHeaders& headers,
                              const std::string& body, HttpCallback done) {
    if (!done) done = [](const HttpResult&) {};
    if (device_.empty()) {
        http_.post(url, headers, body, std::move(done));
        return;
    }
    HttpHeaders named = headers;
    named.emplace_back(kDeviceHeader, device_);
    http_.post(url, named, body, std::move(done));
}

}  // namespace game
