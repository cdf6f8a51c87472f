#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

class Platform;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What a text request (POST or GET) hands its callback.
struct HttpResult {
    // True when the request failed in transport: no reply (refused, unreachable,
    // timed out). A reply that arrives is never an error, whatever its status.
    bool isError = false;
    std::string response;  // the reply body; empty on a transport failure
    long status = 0;       // the HTTP status; 0 when no reply arrived
    std::string url;
    std::string errorText;  // why the transport failed, for logs
};

enum class DownloadPhase { Began, Progress, Ended };

// Events of one download, matched by callers through its url.
struct DownloadEvent {
    DownloadPhase phase = DownloadPhase::Began;
    // Ended only: the transfer failed (transport, time-out, a refused path, or
    // the file could not be written).
    bool isError = false;
    std::string url;
    std::string path;              // the relative destination as given
    long long bytesExpected = -1;  // -1 while the size is not known
    long long bytesReceived = 0;
    long status = 0;  // Ended: the HTTP status (0 without a reply)
    // Ended: the file was replaced. Only a complete transfer with a 2xx
    // status is written, so an error page never overwrites a good copy;
    // callers still check `status` to count such a download as failed.
    bool fileWritten = false;
    std::string errorText;
};

using HttpRequestHandle = Handle<struct HttpRequestTag>;

// One transfer as a transport sees it.
struct TransportRequest {
    std::uint64_t id = 0;
    std::string method;  // "GET" or "POST"
    std::string url;
    HttpHeaders headers;
    std::string body;
    // Downloads: where the finished body goes (absolute); empty for text requests.
    std::filesystem::path file;
    double timeoutSeconds = 30;
};

struct TransportEvent {
    enum class Kind { Progress, Done };
    Kind kind = Kind::Done;
    std::uint64_t id = 0;
    long long bytesExpected = -1, bytesReceived = 0;
    bool isError = false;
    long status = 0;
    std::string body;  // text requests
    std::string errorText;
    bool fileWritten = false;
};

// Where requests actually go: libcurl for real runs, a script in tests.
// Transports never block and never call back: the service polls them once
// per frame and delivers what they report.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual void start(const TransportRequest& request) = 0;
    // Drops a transfer without reporting it.
    virtual void cancel(std::uint64_t id) = 0;
    // Advances the transfers and returns what happened since the last call.
    virtual std::vector<TransportEvent> poll() = 0;
};

// libcurl's multi interface, advanced by poll() without waiting.
std::unique_ptr<HttpTransport> makeCurlTransport();

// A download's file: the body goes to a temporary name beside the
// destination and replaces the destination only when committed, so a broken
// transfer never leaves a partial file under the real name.
class DownloadFile {
  public:
    // The tag (the request's id) keeps two transfers to one path apart.
    DownloadFile(std::filesystem::path destination, std::uint64_t tag);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    bool open();
    bool write(const char* data, std::size_t size);
    // Renames the temporary file over the destination; false when that fails.
    bool commit();
    // Removes the temporary file.
    void discard();
    // Commits when the transfer completed with a 2xx status, else discards.
    bool finish(bool transferOk, long status);

  private:
    std::filesystem::path destination_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// A scripted transport for tests: replies, failures and delays counted in
// frames (one poll per frame), and a record of what was sent.
//
// A request takes the first queued reply whose url filter it matches; one
// that matches none waits until a matching reply is queued or its time-out
// (counted in frames of 1/60 s) passes, which ends it with isError.
class FakeHttpTransport : public HttpTransport {
  public:
    struct Reply {
        std::string urlContains;  // empty: any request
        long status = 200;
        std::string body;
        bool fail = false;  // a transport failure instead of a reply
        std::string errorText = "scripted transport failure";
        int delayFrames = 0;       // frames to wait before the answer begins
        int chunks = 1;            // frames over which the body arrives (progress per chunk)
        bool reportLength = true;  // false: the expected size stays unknown (-1)
    };
    struct Sent {
        std::string method, url;
        HttpHeaders headers;
        std::string body;
        std::filesystem::path file;
        // The first header of that name (case-insensitive), or nothing.
        std::optional<std::string> header(const std::string& name) const;
    };

    void queue(Reply reply);
    void queueReply(std::string body, long status = 200, int delayFrames = 0);
    void queueFailure(int delayFrames = 0);

    const std::vector<Sent>& sent() const { return sent_; }
    // Requests started and not answered yet.
    std::size_t pending() const { return active_.size(); }
    std::size_t queuedReplies() const { return replies_.size(); }

    void start(const TransportRequest& request) override;
    void cancel(std::uint64_t id) override;
    std::vector<TransportEvent> poll() override;

  private:
    struct Active {
        TransportRequest request;
        std::optional<Reply> reply;
        int age = 0;     // polls since the start
        int waited = 0;  // polls spent in the reply's delay
        int chunksSent = 0;
    };
    std::deque<Reply> replies_;
    std::vector<Sent> sent_;
    std::vector<Active> active_;
};

// The HTTP client of the game: asynchronous text requests and downloads,
// pumped once per frame. Every callback and download event runs in the
// completions step of a frame, never inside the call that started it.
//
// Time-outs: a text request that has not completed within the time-out ends
// with isError. A download may take longer in all (music files take
// minutes); it fails when it cannot connect within the time-out or receives
// nothing for that long.
class Http {
  public:
    using Callback = std::function<void(const HttpResult&)>;
    using DownloadListener = std::function<void(const DownloadEvent&)>;
    // Downloads beyond this many wait in order for a free slot.
    static constexpr std::size_t kMaxDownloads = 10;

    Http(Platform& platform, std::unique_ptr<HttpTransport> transport, double timeoutSeconds = 30);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    HttpRequestHandle post(const std::string& url, const HttpHeaders& headers,
                           const std::string& body, Callback callback);
    HttpRequestHandle get(const std::string& url, Callback callback,
                          const HttpHeaders& headers = {});
    // Fetches the url into a relative path of the folder (documents by
    // default). An unsafe path is refused: the download ends with isError.
    HttpRequestHandle download(const std::string& url, const std::string& relativePath,
                               DownloadListener listener, BaseDir base = BaseDir::Documents);

    // Applies to requests started afterwards.
    void setTimeoutSeconds(double seconds);
    double timeoutSeconds() const { return timeoutSeconds_; }

    // Replaces the transport (a fake for tests). Requests under way on the
    // old one are dropped without callbacks.
    void setTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport() { return *transport_; }

    std::size_t requestsInFlight() const { return requests_.size(); }
    std::size_t downloadsRunning() const;
    std::size_t downloadsQueued() const { return queuedDownloads_.size(); }

    // One frame: starts queued downloads, polls the transport, delivers.
    void pump();

  private:
    struct Request {
        std::uint64_t id = 0;
        std::string url;
        Callback callback;          // text requests
        DownloadListener listener;  // downloads
        bool isDownload = false;
        bool started = false;
        std::string path;  // downloads: the relative path
        long long lastExpected = -1, lastReceived = -1;
        std::optional<std::string> refused;  // ends at the next pump with this error
        TransportRequest transportRequest;
    };
    HttpRequestHandle add(Request request, bool startNow);
    void startQueuedDownloads(std::vector<std::function<void()>>& deliveries);

    Platform& platform_;
    std::unique_ptr<HttpTransport> transport_;
    double timeoutSeconds_;
    std::map<std::uint64_t, Request> requests_;
    std::deque<std::uint64_t> queuedDownloads_;
    std::uint64_t nextId_ = 1;
    int pumpId_ = 0;
};

}  // namespace platform
