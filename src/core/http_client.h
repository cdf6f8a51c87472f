#pragma once

#include <functional>
#include <string>

#include "platform/http.h"

namespace game {

using HttpResult = platform::HttpResult;
using HttpHeaders = platform::HttpHeaders;
using HttpCallback = std::function<void(const HttpResult&)>;

// The POST the server protocol needs. The completion runs later on the game
// thread (between frames), never inside post(); an empty callback means
// nothing waits for the answer.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual void post(const std::string& url, const HttpHeaders& headers, const std::string& body,
                      HttpCallback done) = 0;
};

}  // namespace game
