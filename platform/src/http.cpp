/*
 * Runs requests and file downloads over a replaceable transport and reports back from the
 * platform's service pump. post() and get() hand their request to the transport at once, while
 * downloads queue for one of kMaxDownloads slots. All of them live in requests_ under their id
 * until pump() sees them end. DownloadFile is the disk side of a download: bytes gather in a
 * temporary file, which takes the destination's name only after a successful transfer.
 */
#include "platform/http.h"

#include <algorithm>
#include <system_error>

#include "platform/platform.h"

namespace platform {

// --- DownloadFile ---

DownloadFile::DownloadFile(std::filesystem::path destination, std::uint64_t tag)
    : destination_(std::move(destination)) {
    // Beside the destination, so that the final rename stays on one file system.
    temp_ = destination_;
    // "map.bin" with tag 7 becomes ".map.bin.7.part". The tag keeps two downloads to one
    // destination apart.
    temp_.replace_filename("." + destination_.filename().string() + "." + std::to_string(tag) +
                           ".part");
}

// After a successful commit the temporary name is gone and nothing is removed; otherwise this
// clears the partial file.
DownloadFile::~DownloadFile() {
    discard();
}

bool DownloadFile::open() {
    // Opening again with "wb" would empty what has been written so far.
    if (file_) return true;
    file_ = std::fopen(temp_.c_str(), "wb");
    failed_ = file_ == nullptr;
    return !failed_;
}

bool DownloadFile::write(const char* data, std::size_t size) {
    // A failure sticks: after one short write later ones are refused, and commit() discards the
    // file.
    if (!file_ || failed_) return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
}

bool DownloadFile::commit() {
    if (!file_) return false;
    // fclose writes out what is still buffered, so a full disk may show up only here. file_ is
    // cleared next so that discard() does not close it a second time.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) {
        discard();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp_, destination_, ec);
    if (ec) {
        discard();
        return false;
    }
    return true;
}

void DownloadFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

bool DownloadFile::finish(bool transferOk, long status) {
    // An error page is a complete transfer too, so without the status test the body of a 404 would
    // replace the destination.
    if (transferOk && status >= 200 && status < 300) return commit();
    discard();
    return false;
}

// --- Http ---

Http::Http(Platform& platform, std::unique_ptr<HttpTransport> transport, double timeoutSeconds)
    : platform_(platform), transport_(std::move(transport)) {
    setTimeoutSeconds(timeoutSeconds);
    pumpId_ = platform_.addServicePump([this] { pump(); });
}

Http::~Http() {
    // The pump captures this, so it goes before the members it uses. Requests still open end
    // without a callback.
    platform_.removeServicePump(pumpId_);
    for (auto& [id, r] : requests_)
        if (r.started) transport_->cancel(id);
}

// Affects later requests only, since add() copies the value into each one.
void Http::setTimeoutSeconds(double seconds) {
    // A non-positive value would mean "never": keep the default bound.
    timeoutSeconds_ = seconds > 0 ? seconds : 30;
}

void Http::setTransport(std::unique_ptr<HttpTransport> transport) {
    if (!transport) return;
    // Ids belong to the old transport's transfers, so these are cancelled before it is replaced.
    // Their callbacks do not run.
    for (auto& [id, r] : requests_)
        if (r.started) transport_->cancel(id);
    requests_.clear();
    queuedDownloads_.clear();
    transport_ = std::move(transport);
}

// Counted afresh from the map, so no separate counter can drift when entries are erased.
std::size_t Http::downloadsRunning() const {
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(),
                      [](const auto& kv) { return kv.second.isDownload && kv.second.started; }));
}

HttpRequestHandle Http::add(Request request, bool startNow) {
    const std::uint64_t id = nextId_++;
    request.id = id;
    request.transportRequest.id = id;
    request.transportRequest.timeoutSeconds = timeoutSeconds_;
    // A refused request is stored as well, without being started, so that pump() can report it.
    // The caller thus has its handle before the listener runs.
    auto& stored = requests_.emplace(id, std::move(request)).first->second;
    if (startNow && !stored.refused) {
        stored.started = true;
        transport_->start(stored.transportRequest);
    }
    return HttpRequestHandle{id};
}

HttpRequestHandle Http::post(const std::string& url, const HttpHeaders& headers,
                             const std::string& body, Callback callback) {
    Request r;
    r.url = url;
    r.callback = std::move(callback);
    r.transportRequest.method = "POST";
    r.transportRequest.url = url;
    r.transportRequest.headers = headers;
    r.transportRequest.body = body;
    return add(std::move(r), true);
}

HttpRequestHandle Http::get(const std::string& url, Callback callback, const HttpHeaders& headers) {
    Request r;
    r.url = url;
    r.callback = std::move(callback);
    r.transportRequest.method = "GET";
    r.transportRequest.url = url;
    r.transportRequest.headers = headers;
    return add(std::move(r), true);
}

HttpRequestHandle Http::download(const std::string& url, const std::string& relativePath,
                                 DownloadListener listener, BaseDir base) {
    Request r;
    r.url = url;
    r.listener = std::move(listener);
    r.isDownload = true;
    r.path = relativePath;
    r.transportRequest.method = "GET";
    r.transportRequest.url = url;
    // resolve() accepts the resource folder for reading, so it has to be ruled out here as a
    // destination.
    auto full =
        base == BaseDir::Resource ? std::nullopt : platform_.files().resolve(relativePath, base);
    if (!full || relativePath.empty() || relativePath.back() == '/') {
        r.refused = "unsafe destination path";
        return add(std::move(r), false);
    }
    r.transportRequest.file = *full;
    auto handle = add(std::move(r), false);
    // The transfer itself begins in a later pump(), and so does its Began event.
    queuedDownloads_.push_back(handle.id);
    return handle;
}

void Http::startQueuedDownloads(std::vector<std::function<void()>>& deliveries) {
    while (!queuedDownloads_.empty() && downloadsRunning() < kMaxDownloads) {
        const auto id = queuedDownloads_.front();
        queuedDownloads_.pop_front();
        auto it = requests_.find(id);
        // An id without an entry is passed over and takes up no slot.
        if (it == requests_.end()) continue;
        // Set before the loop condition counts again, or the limit would not hold.
        it->second.started = true;
        transport_->start(it->second.transportRequest);
        DownloadEvent e;
        e.phase = DownloadPhase::Began;
        e.url = it->second.url;
        e.path = it->second.path;
        // The listener and event are copied, because the request may be erased before the delivery
        // runs.
        if (it->second.listener) deliveries.push_back([fn = it->second.listener, e] { fn(e); });
    }
}

void Http::pump() {
    // Everything is collected first and delivered after, so that callbacks
    // may start new requests (or replace the transport) safely.
    std::vector<std::function<void()>> deliveries;

    // The transport never hears of refused requests, so they end here, with an Ended event and no
    // Began before it.
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (!it->second.refused) {
            ++it;
            continue;
        }
        DownloadEvent e;
        e.phase = DownloadPhase::Ended;
        e.isError = true;
        e.url = it->second.url;
        e.path = it->second.path;
        e.errorText = *it->second.refused;
        if (it->second.listener) deliveries.push_back([fn = it->second.listener, e] { fn(e); });
        it = requests_.erase(it);
    }

    // Runs ahead of poll(), which puts a download's Began event before its progress and end in the
    // delivery order.
    startQueuedDownloads(deliveries);

    for (auto& ev : transport_->poll()) {
        auto it = requests_.find(ev.id);
        // The request may have been dropped since the transport recorded the event.
        if (it == requests_.end()) continue;
        Request& r = it->second;
        if (ev.kind == TransportEvent::Kind::Progress) {
            if (!r.isDownload || !r.listener) continue;
            // Repeated numbers are no news, so the listener is not called for them.
            if (ev.bytesExpected == r.lastExpected && ev.bytesReceived == r.lastReceived) continue;
            r.lastExpected = ev.bytesExpected;
            r.lastReceived = ev.bytesReceived;
            DownloadEvent e;
            e.phase = DownloadPhase::Progress;
            e.url = r.url;
            e.path = r.path;
            e.bytesExpected = ev.bytesExpected;
            e.bytesReceived = ev.bytesReceived;
            deliveries.push_back([fn = r.listener, e] { fn(e); });
            continue;
        }
        if (r.isDownload) {
            DownloadEvent e;
            e.phase = DownloadPhase::Ended;
            e.isError = ev.isError;
            e.url = r.url;
            e.path = r.path;
            e.bytesExpected = ev.bytesExpected;
            e.bytesReceived = ev.bytesReceived;
            e.status = ev.status;
            e.fileWritten = ev.fileWritten;
            e.errorText = ev.errorText;
            if (r.listener) deliveries.push_back([fn = r.listener, e] { fn(e); });
        } else {
            HttpResult res;
            res.isError = ev.isError;
            // isError is the transport's verdict alone. An HTTP error status does not empty the
            // body here; callers look at status for that.
            res.response = ev.isError ? std::string() : std::move(ev.body);
            res.status = ev.status;
            res.url = r.url;
            res.errorText = ev.errorText;
            if (r.callback)
                deliveries.push_back([fn = r.callback, res = std::move(res)] { fn(res); });
        }
        // Frees the slot for the second startQueuedDownloads() call. r must not be used after
        // this.
        requests_.erase(it);
    }

    // Slots freed by this frame's ends are taken at once.
    startQueuedDownloads(deliveries);

    for (auto& d : deliveries) d();
}

}  // namespace platform
