#pragma once

#include <httplib.h>

#include <string>

#include "core/http_client.h"

namespace game::testing {

// Posts synchronously to the reference server on loopback; the protocol only
// needs the callback to run once. Each request names `device` when set, as
// the game's client names its own.
class DirectHttp : public HttpClient {
  public:
    std::string device;

    void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
              HttpCallback done) override {
        // url: http://127.0.0.1:PORT/path
        const auto hostEnd = url.find('/', 7);
        const std::string hostPort = url.substr(7, hostEnd - 7);
        const std::string path = url.substr(hostEnd);
        const auto colon = hostPort.find(':');
        httplib::Client client(hostPort.substr(0, colon), std::stoi(hostPort.substr(colon + 1)));
        httplib::Headers h;
        std::string type = "application/x-www-form-urlencoded";
        for (const auto& [k, v] : headers) {
            if (k == "Content-Type")
                type = v;
            else if (k != "Content-Length")
                h.emplace(k, v);
        }
        if (!device.empty()) h.emplace("X-Device-Key", device);
        auto res = client.Post(path.c_str(), h, body, type.c_str());
        HttpResult r;
        r.isError = !res;
        if (res) {
            r.response = res->body;
            r.status = res->status;
        }
        if (done) done(r);
    }
};

}  // namespace game::testing
