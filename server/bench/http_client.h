#pragma once

// One keep-alive connection of the game's own HTTP client (libcurl), for the
// benchmark and the load client.

#include <curl/curl.h>

#include <string>

namespace tableserver {

class HttpClient {
  public:
    // `device`: the identity every request names (an account's `ids` row), "" none.
    explicit HttpClient(const std::string& url, const std::string& device = "")
        : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpClient::collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
        headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded");
        headers_ = curl_slist_append(headers_, "Accept-Language: en-US");
        headers_ = curl_slist_append(headers_, "Expect:");
        if (!device.empty()) {
            headers_ = curl_slist_append(headers_, ("X-Device-Key: " + device).c_str());
        }
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    }
    ~HttpClient() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(curl_);
    }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The whole request's time limit (the client gives up after it).
    void setTimeoutMs(long ms) { curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, ms); }

    // The reply of a 200, or nothing (a transport failure, another status).
    const std::string* post(const std::string& body) {
        reply_.clear();
        status_ = 0;
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        if (curl_easy_perform(curl_) != CURLE_OK) return nullptr;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status_);
        return status_ == 200 ? &reply_ : nullptr;
    }
    // The status of the last reply; 0 when none came.
    long status() const { return status_; }

  private:
    static size_t collect(char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    std::string reply_;
    long status_ = 0;
};

}  // namespace tableserver
