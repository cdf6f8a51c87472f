/*
 * Plays the part of an HTTP transport without a network, answering requests from replies queued
 * beforehand. Each call of poll counts as one frame: it ages the started requests in order, binds
 * a queued reply to those that have none, and turns its delay, chunks, failure or body into
 * events. A started request is also recorded in a separate list of sent ones, which poll and
 * cancel leave alone. Replies can be queued before or after the request starts, as long as they
 * come before its timeout.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/http.h"

namespace platform {

namespace {
// The casts matter: std::tolower is undefined for negative values, which a plain char can hold.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// With duplicate headers the first one wins.
std::optional<std::string> FakeHttpTransport::Sent::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

void FakeHttpTransport::queue(Reply reply) {
    replies_.push_back(std::move(reply));
}

void FakeHttpTransport::queueReply(std::string body, long status, int delayFrames) {
    Reply r;
    r.body = std::move(body);
    r.status = status;
    r.delayFrames = delayFrames;
    queue(std::move(r));
}

void FakeHttpTransport::queueFailure(int delayFrames) {
    Reply r;
    r.fail = true;
    r.delayFrames = delayFrames;
    queue(std::move(r));
}

void FakeHttpTransport::start(const TransportRequest& request) {
    sent_.push_back(Sent{request.method, request.url, request.headers, request.body, request.file});
    active_.push_back(Active{request, std::nullopt});
}

void FakeHttpTransport::cancel(std::uint64_t id) {
    // No event is sent for a cancelled request, and a reply already bound to it is lost with it.
    std::erase_if(active_, [id](const Active& a) { return a.request.id == id; });
}

std::vector<TransportEvent> FakeHttpTransport::poll() {
    std::vector<TransportEvent> out;
    for (auto it = active_.begin(); it != active_.end();) {
        Active& a = *it;
        ++a.age;
        // A reply is bound once and leaves the queue, so it serves one request. The first match in
        // queue order wins, and an empty urlContains fits every URL. A request without a match
        // looks again on the next poll.
        if (!a.reply) {
            auto match = std::find_if(replies_.begin(), replies_.end(), [&](const Reply& r) {
                return r.urlContains.empty() ||
                       a.request.url.find(r.urlContains) != std::string::npos;
            });
            if (match != replies_.end()) {
                a.reply = std::move(*match);
                replies_.erase(match);
            }
        }

        bool done = false;
        TransportEvent end;
        end.id = a.request.id;
        if (a.reply) {
            const Reply& r = *a.reply;
            // With delayFrames 2, two polls pass in silence and the third acts on the reply.
            if (a.waited < r.delayFrames) {
                ++a.waited;
            } else if (r.fail) {
                end.isError = true;
                end.errorText = r.errorText;
                done = true;
            } else {
                const int chunks = std::max(1, r.chunks);
                ++a.chunksSent;
                const auto size = static_cast<long long>(r.body.size());
                // Multiplying before dividing makes the last chunk land exactly on the size: 10
                // bytes in 3 chunks report 3, 6 and 10.
                const long long received = size * a.chunksSent / chunks;
                const long long expected = r.reportLength ? size : -1;
                const bool isDownload = !a.request.file.empty();
                if (isDownload) {
                    TransportEvent p;
                    p.kind = TransportEvent::Kind::Progress;
                    p.id = a.request.id;
                    p.bytesExpected = expected;
                    p.bytesReceived = received;
                    out.push_back(p);
                }
                if (a.chunksSent >= chunks) {
                    done = true;
                    end.status = r.status;
                    end.bytesExpected = expected;
                    end.bytesReceived = size;
                    if (isDownload) {
                        DownloadFile file(a.request.file, a.request.id);
                        if (!file.open() || !file.write(r.body.data(), r.body.size())) {
                            end.isError = true;
                            end.errorText = "the download file could not be written";
                        } else {
                            end.fileWritten = file.finish(true, r.status);
                            // Only a 2xx status makes a missing file an error; a 404 ends
                            // normally, with its status and fileWritten false.
                            if (!end.fileWritten && r.status >= 200 && r.status < 300) {
                                end.isError = true;
                                end.errorText = "the download file could not be written";
                            }
                        }
                    } else {
                        end.body = r.body;
                    }
                }
            }
        }
        const int timeoutFrames =
            static_cast<int>(std::ceil(a.request.timeoutSeconds * kFramesPerSecond));
        // A reply that completes in this very poll wins over the timeout.
        if (!done && a.age > timeoutFrames) {
            end.isError = true;
            end.errorText = "timed out";
            done = true;
        }
        if (done) {
            out.push_back(std::move(end));
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

}  // namespace platform
