// The real transport: libcurl's multi interface, advanced without waiting
// from the frame loop, so no thread of ours is needed.
#include <curl/curl.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/http.h"
#include "platform/log.h"

namespace platform {

namespace {

// The library is started once per process, however many transports are made.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request in flight. libcurl holds raw pointers to this object and its error buffer, so it
// must stay at one address and leave the multi handle before it is destroyed.
struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    // libcurl uses the list without copying it, so it has to live as long as the easy handle.
    curl_slist* headers = nullptr;
    std::string response;
    // Set for downloads only; body bytes then go here and not into response.
    std::unique_ptr<DownloadFile> file;
    bool writeFailed = false;
    // Requests issued for this transfer, and whether a reply has begun since the last one.
    int issued = 0;
    bool answered = false;
    bool resendStopped = false;
    long long lastReceived = -1;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first, as it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->file) {
        if (!t->file->write(data, n)) {
            // libcurl will report just a general write error, so the real cause is kept for the
            // text poll() builds.
            t->writeFailed = true;
            return 0;  // aborts the transfer
        }
    } else {
        t->response.append(data, n);
    }
    return n;
}

// The content does not matter: one header line shows that a reply has begun. Returning less than
// the full size would make libcurl fail the transfer.
std::size_t onHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->answered = true;
    return size * count;
}

// Called before every request of a transfer. libcurl sends a request again by itself when a
// reused connection dies before any reply; the request may have reached the server and
// been applied, so the transfer fails instead and the caller decides. A request that follows
// a reply (a redirect) goes on.
int onRequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    // The first request passes with issued at 0. A redirect passes because the reply before it set
    // answered. A resend finds issued at 1 and answered still false, and is stopped.
    if (t->issued > 0 && !t->answered) {
        t->resendStopped = true;
        return CURL_PREREQFUNC_ABORT;
    }
    ++t->issued;
    t->answered = false;
    return CURL_PREREQFUNC_OK;
}

// start() hands a transfer to libcurl, poll() advances all of them and collects what happened, and
// cancel() withdraws one. Callers must keep polling, since nothing moves between polls.
class CurlTransport : public HttpTransport {
  public:
    CurlTransport() {
        initCurlOnce();
        multi_ = curl_multi_init();
    }
    ~CurlTransport() override {
        // The order matters: easy handles leave the multi handle, are then cleaned up by their
        // Transfer, and the multi handle goes last.
        for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void start(const TransportRequest& request) override;
    void cancel(std::uint64_t id) override;
    std::vector<TransportEvent> poll() override;

  private:
    // start() returns nothing, so its failures wait here and come out of the next poll() in the
    // same form as other endings.
    void failNow(std::uint64_t id, const std::string& why) {
        TransportEvent e;
        e.id = id;
        e.isError = true;
        e.errorText = why;
        early_.push_back(std::move(e));
    }

    CURLM* multi_ = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<TransportEvent> early_;  // failures found at the start, reported at the next poll
};

void CurlTransport::start(const TransportRequest& request) {
    // Owned locally until the end, so an early return frees the handle and removes the temporary
    // file.
    auto t = std::make_unique<Transfer>();
    t->id = request.id;
    t->easy = curl_easy_init();
    if (!multi_ || !t->easy) return failNow(request.id, "the HTTP client could not start");
    if (!request.file.empty()) {
        t->file = std::make_unique<DownloadFile>(request.file, request.id);
        if (!t->file->open()) return failNow(request.id, "the download file could not be created");
    }

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its timeouts, as signals affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Only web addresses: a server-given url must not reach files or other schemes.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    // This pointer stays good when t moves into transfers_ below, because the object itself does
    // not move.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onRequest);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());

    // Rounded up so that a tiny timeout does not become 0, which libcurl does not read as a short
    // limit: 0.0004 seconds gives 1 ms.
    const auto timeoutMs = static_cast<long>(std::ceil(request.timeoutSeconds * 1000.0));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    if (t->file) {
        // A long download is fine as long as bytes keep coming.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Ends the transfer when it stays below 1 byte per second for this long. The option takes
        // whole seconds and 0 would switch it off, so 0.5 becomes 1.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(std::ceil(request.timeoutSeconds))));
    } else {
        // Bounds the whole request, connecting included, however steadily bytes arrive.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    }

    for (const auto& [name, value] : request.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (request.method == "POST") {
        // No "Expect: 100-continue" round trip before larger bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Must be set before the body: CURLOPT_COPYPOSTFIELDS copies this many bytes at once.
        // Without it the length would be taken up to the first zero byte, and binary data would be
        // cut short.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    // On failure t is still local and is freed on return, having never joined the multi handle.
    if (curl_multi_add_handle(multi_, e) != CURLM_OK)
        return failNow(request.id, "the HTTP client could not start");
    transfers_[request.id] = std::move(t);
}

void CurlTransport::cancel(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it != transfers_.end()) {
        curl_multi_remove_handle(multi_, it->second->easy);
        // Destroying the Transfer also destroys its DownloadFile, which removes the partial file.
        transfers_.erase(it);
    }
    // A failure still waiting to be reported is dropped too, so a cancelled id gives no later
    // event.
    std::erase_if(early_, [id](const TransportEvent& e) { return e.id == id; });
}

std::vector<TransportEvent> CurlTransport::poll() {
    std::vector<TransportEvent> out = std::move(early_);
    // A moved-from vector may hold anything, so it is emptied explicitly.
    early_.clear();
    if (transfers_.empty()) return out;

    int running = 0;
    // Does the work that is ready and returns without waiting. onRequest, onHeader and onBody run
    // inside this call.
    curl_multi_perform(multi_, &running);

    // Comes before finished transfers are taken out, so the last progress of a download precedes
    // its end even within one poll.
    for (auto& [id, t] : transfers_) {
        if (!t->file) continue;
        curl_off_t received = 0, expected = -1;
        curl_easy_getinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        // A count that has not moved since the last poll gives no event, and neither does a
        // download with no bytes yet.
        if (received == 0 || received == t->lastReceived) continue;
        t->lastReceived = received;
        TransportEvent e;
        e.kind = TransportEvent::Kind::Progress;
        e.id = id;
        e.bytesExpected = expected;
        e.bytesReceived = received;
        out.push_back(e);
    }

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        std::uint64_t id = 0;
        // The message names just the easy handle, so the id is found by comparing handles.
        for (auto& [tid, t] : transfers_)
            if (t->easy == msg->easy_handle) id = tid;
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;

        TransportEvent e;
        e.id = id;
        // Copied now, because msg is no longer valid once the handle is removed below.
        const CURLcode code = msg->data.result;
        // Tells only whether the transfer worked: a 404 reply ends with CURLE_OK and is told apart
        // by status.
        e.isError = code != CURLE_OK;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &e.status);
        curl_off_t received = 0, expected = -1;
        curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        e.bytesReceived = received;
        e.bytesExpected = expected;
        // The two flags come first because they name the cause, where libcurl knows only that a
        // callback gave up. Its detailed message is next, and the general text for the code is the
        // last resort.
        if (e.isError)
            e.errorText = t.writeFailed ? std::string("the download file could not be written")
                          : t.resendStopped
                              ? std::string("the connection died before any reply (not resent)")
                          : t.error[0] ? std::string(t.error)
                                       : std::string(curl_easy_strerror(code));
        if (t.file) {
            e.fileWritten = t.file->finish(!e.isError, e.status);
            // A complete 2xx transfer without a file means the commit failed, so it becomes an
            // error. A 404 keeps isError false and fileWritten false.
            if (!e.isError && !e.fileWritten && e.status >= 200 && e.status < 300) {
                e.isError = true;
                e.errorText = "the download file could not be written";
            }
        } else {
            e.body = std::move(t.response);
        }
        // The handle must leave the multi handle before erase() runs the Transfer's destructor.
        // After that t is gone, and e already holds what is reported.
        curl_multi_remove_handle(multi_, t.easy);
        transfers_.erase(it);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport() {
    return std::make_unique<CurlTransport>();
}

}  // namespace platform
