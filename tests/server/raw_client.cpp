/*
 * Speaks HTTP over a bare loopback TCP socket, so that tests control the exact bytes sent. All
 * receiving goes through one bounded read step that appends to a shared buffer; the waiting calls
 * loop on it until a deadline, then judge the buffer or the closed flag. Free functions build the
 * request texts and parse the status.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tableserver::testing {

RawClient::RawClient(int port, const char* from)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ >= 0 && from) {
        // Another loopback address: another client as far as the server can tell.
        sockaddr_in local{};
        // The port stays zero, so the kernel picks a free one.
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. A short write is resumed from `done`.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string RawClient::response(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto end = buffer_.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            auto at = buffer_.find("Content-Length: ");
            if (at != std::string::npos && at < end) {
                length = std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
            }
            // With the blank line at 60 and a length of 5, 69 bytes are needed. Bytes beyond that
            // stay buffered for the next call.
            if (buffer_.size() >= end + 4 + length) {
                std::string out = buffer_.substr(0, end + 4 + length);
                buffer_.erase(0, out.size());
                return out;
            }
        }
        if (!readSome(until)) return "";
    }
}

std::string RawClient::everything(std::chrono::milliseconds limit) {
    closedWithin(limit);
    return std::exchange(buffer_, std::string());
}

bool RawClient::closedWithin(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (readSome(until)) {
    }
    return closed_;
}

// False means the deadline passed, poll failed or the stream ended; only the last sets `closed_`,
// which is how closedWithin tells them apart. A receive error such as a reset counts as closed
// too.
bool RawClient::readSome(std::chrono::steady_clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

std::string formPost(const std::string& path, const std::string& body,
                     const std::string& extraHeaders) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// `piece` must be above zero, or the loop would not advance. A 10-byte body in pieces of 4 goes
// out as 4, 4 and 2.
std::string chunkedPost(const std::string& path, const std::string& body, size_t piece) {
    std::string out = "POST " + path +
                      " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (size_t at = 0; at < body.size(); at += piece) {
        size_t n = std::min(piece, body.size() - at);
        // Chunk sizes are hexadecimal: 16 bytes are announced as "10".
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

int statusOf(const std::string& response) {
    // "HTTP/1.1 " takes 9 characters, so the code starts at offset 9.
    return response.size() > 12 ? std::atoi(response.c_str() + 9) : 0;
}

}  // namespace tableserver::testing
