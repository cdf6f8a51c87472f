/*
 * Downloads the asset files that a server table lists into the documents folder, behind a progress
 * window. A run goes from start through onRows, begin and requestToken to dispatch, which hands
 * rows to the transfer slots; each stored file comes back through onEvent and calls dispatch
 * again, until completion finds the slots free. Two stored values link the runs: the newest change
 * time, moved forward only at the end, and a map of file ids to fetched versions, written along
 * the way so that a broken run need not fetch everything again.
 */
#include "core/file_download.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/loadfile_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "core/view.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "platform/json.h"
#include "platform/log.h"

namespace game {

namespace {

constexpr int kSlots = 10;
// Failures counted per file: the tenth one ends the whole run through fail.
constexpr int kFileTries = 10;
constexpr int kTokenTries = 4;
constexpr int kCheckSaveEvery = 10;

// Text that is not plain digits counts as 0, the same as no earlier run. The limit of 18 digits
// keeps std::stoll from throwing, as the largest 64-bit value has 19.
std::int64_t readStoredTime(const std::optional<std::string>& text) {
    if (!text) return 0;
    const std::string t(trimmed(*text));
    if (t.empty() || t.size() > 18 ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    return std::stoll(t);
}

// Takes a whole number or a text of digits, so 12 and "12" read the same. Unlike readStoredTime it
// does not trim, and a miss stays apart from 0 so that the caller picks the fallback.
std::optional<std::int64_t> wholeField(const platform::Json& row, const char* name) {
    if (!row.contains(name)) return std::nullopt;
    const auto& v = row[name];
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (!v.is_string()) return std::nullopt;
    const std::string t = v.get<std::string>();
    if (t.empty() || t.size() > 18 ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return std::stoll(t);
}

// An absent or non-text field reads as empty; downloadStoredPath later refuses an empty name,
// while an empty directory means the documents folder itself.
std::string textField(const platform::Json& row, const char* name) {
    if (!row.contains(name) || !row[name].is_string()) return {};
    return row[name].get<std::string>();
}

// True when a folder on the way to the file is a link (it could point out
// of the documents folder).
bool passesLink(const std::filesystem::path& root, const std::string& relative) {
    // The path grows part by part: for "a/b/c.png" it tests a, a/b and then the file itself, each
    // under the root. A part that does not exist yet is no link.
    std::filesystem::path p = root;
    for (const auto& part : std::filesystem::path(relative)) {
        p /= part;
        std::error_code ec;
        if (std::filesystem::is_symlink(p, ec)) return true;
    }
    return false;
}

// One run of the download. The pending callbacks hold the shared pointers that keep it alive, so
// it must be owned by a shared_ptr before start is called. The view and the game are held by
// reference and must outlive it.
class Download : public std::enable_shared_from_this<Download> {
    // A transfer place: the address being fetched (empty when free), the
    // row's position and the file's failures so far.
    struct Slot {
        std::string address;
        std::size_t index = 0;
        int count = 0;
        std::string path;
    };

  public:
    Download(View& view, std::vector<int> tags, bool list, std::function<void()> onDone)
        : view_(view),
          game_(view.game),
          tags_(std::move(tags)),
          list_(list),
          onDone_(std::move(onDone)) {
        // Music mode needs the single-tag form with tag 2; a list holding just 2 is an ordinary
        // run, with the ordinary keys and no question to the player.
        music_ = !list_ && tags_.size() == 1 && tags_[0] == 2;
    }

    void start() {
        auto& files = game_.files;
        const std::string timeKey = loadfilesTimeKey(music_), checkKey = loadfilesCheckKey(music_);
        auto stored = files.dataLoadSys(timeKey);
        if (!stored || trimmed(*stored).empty()) files.dataSaveSys(timeKey, "0");
        const std::int64_t since = readStoredTime(stored);
        // An empty or unreadable map is no error: check_ stays empty, and each listed file then
        // counts as out of date.
        if (auto text = files.dataLoadSys(checkKey); text && !trimmed(*text).empty()) {
            if (auto json = platform::parseJson(*text); json && json->is_object())
                for (const auto& [k, v] : json->items())
                    if (v.is_number()) check_[k] = v.get<std::int64_t>();
        }
        auto self = shared_from_this();
        game_.remote.getDBsql(
            "loadfiles", loadfilesStatement(tags_, list_, since),
            view_.visit().guard([self](const HttpResult& r) { self->onRows(r); }));
    }

  private:
    void onRows(const HttpResult& r) {
        const Reply reply = classifyReply(r);
        if (reply.kind == ReplyKind::TransportError) return NetworkErrorMessage(view_);
        // Nothing to fetch counts as success, so onDone still runs and the stored time stays as it
        // is.
        if (reply.kind == ReplyKind::Miss || reply.kind == ReplyKind::Null) return finish();
        if (reply.kind != ReplyKind::Json || !reply.json.is_array()) {
            platform::logWarn("asset list: unexpected reply");
            return NetworkErrorMessage(view_);
        }
        for (const auto& row : reply.json) {
            if (!row.is_object()) continue;
            DownloadFileRecord rec;
            rec.id = wholeField(row, "id").value_or(0);
            rec.dir = textField(row, "directory");
            rec.name = textField(row, "name");
            rec.modified = wholeField(row, "modified").value_or(0);
            // Taken over the rows that are later skipped as current too, but stored only by
            // completion, so a failed run asks from the old time again.
            lasttime_ = std::max(lasttime_, rec.modified);
            rows_.push_back(std::move(rec));
        }
        if (!music_) return begin();
        auto self = shared_from_this();
        AlertHold& hold = view_.ALERT();
        hold.set(view_.alerts().showAlert(getTextData(17), game_.text("download.musicSure"),
                                          {getTextData(28), getTextData(29)},
                                          view_.visit().guard([self, &hold](int button) {
                                              hold.clear();
                                              // Only button 2 starts the download; another answer
                                              // ends the run as if nothing was listed, and onDone
                                              // still runs.
                                              if (button == 2)
                                                  self->begin();
                                              else
                                                  self->finish();
                                          })));
    }

    void begin() {
        auto& overlay = game_.gm().nowLoadingGroup();
        overlay.stopFunc();
        buildWindow();
        slots_.assign(kSlots, Slot{});
        // index_ is the number of rows not yet handed out, and they go from last to first: with 3
        // rows, dispatch takes row 2, then 1, then 0.
        index_ = indexMax_ = static_cast<std::int64_t>(rows_.size());
        overlay.playFunc();
        requestToken(1);
    }

    void requestToken(int attempt) {
        const auto& app = game_.state.APPMASTERS;
        const std::string address = app ? app->tokenurl : std::string();
        auto self = shared_from_this();
        game_.platform.http().get(
            address, view_.visit().guard(
                         [self, attempt](const HttpResult& r) { self->onToken(r, attempt); }));
    }

    void onToken(const HttpResult& r, int attempt) {
        // An error page is no token either.
        if (r.isError || r.status < 200 || r.status >= 300) {
            // Attempts 1 to 3 lead straight to another request without a pause; the fourth failure
            // gives up.
            if (attempt < kTokenTries) return requestToken(attempt + 1);
            return NetworkErrorMessage(view_);
        }
        // Trimmed because it is appended to each file address, where a line break from the reply
        // would spoil it.
        token_ = std::string(trimmed(r.response));
        game_.gm().nowLoadingGroup().stopFunc();
        game_.bgm.free();
        dispatch();
    }

    void buildWindow() {
        auto layer = game_.gm().front_message();
        window_ = layer->newGroup();
        window_->name = "download_window";
        const DrawEnv env = game_.drawEnv();
        auto veil = window_->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                     platform::kStageWidth, platform::kStageHeight);
        veil->setFillColor(0, 0, 0, 0);
        veil->isHitTestable = true;
        swallowTouches(*veil);
        auto panel = setImage(env, *window_, "image/home/back.png");
        panel->xScale = panel->yScale = 0.5;
        panel->x = platform::kStageWidth / 2;
        panel->y = platform::kStageHeight / 2;
        auto text = drawText(env, game_.text("download.progress"), 0, 0, 16,
                             platform::Color{255, 255, 255, 255}, TextStyle::Full);
        text->name = "download_text";
        text->x = platform::kStageWidth / 2;
        text->y = platform::kStageHeight / 2 - 20;
        window_->insert(text);
        // Kept on the window's own text: it stops when the window goes.
        swing(text, true);
        barGroup_ = window_->newGroup();
        barGroup_->x = platform::kStageWidth / 2;
        barGroup_->y = platform::kStageHeight / 2 + 20;
        bar_ = makeGauge(*barGroup_, 200, 10,
                         {platform::Color{220, 220, 220, 255}, platform::Color{60, 60, 90, 255}});
        updateGauge(0, 1, bar_);
    }

    // Fades the text to alpha 0.2 or back to 1 in 1000 ms, then calls itself for the other way.
    // The callback holds weak pointers, so this endless chain does not keep the run alive.
    void swing(const std::shared_ptr<platform::Group>& text, bool down) {
        platform::TweenParams tp;
        tp.props = {{"alpha", down ? 0.2 : 1.0}};
        tp.time = 1000;
        std::weak_ptr<platform::Group> weak = text;
        std::weak_ptr<Download> self = weak_from_this();
        tp.onComplete = [self, weak, down] {
            auto s = self.lock();
            auto t = weak.lock();
            if (s && t && t->exists() && !s->finished_) s->swing(t, !down);
        };
        game_.platform.tweens().to(text, std::move(tp));
    }

    void drawPercent() {
        if (!window_ || !window_->exists()) return;
        if (percent_) percent_ = del(percent_);
        const DrawEnv env = game_.drawEnv();
        percent_ = drawText(env, downloadPercentText(downloadPercent(indexMax_, index_)), 0, 0, 12,
                            platform::Color{255, 255, 255, 255}, TextStyle::Full);
        percent_->name = "download_percent";
        // The text is centred on its origin, so this holds its right edge at 260: a width of 40
        // gives x = 240.
        percent_->x = 260 - percent_->contentWidth() / 2;
        percent_->y = platform::kStageHeight / 2 + 8;
        window_->insert(percent_);
    }

    // Gives each free slot the next row. A row that startFile turns down is used up but leaves its
    // slot free, so the loop goes round again: 25 rows that are all current take passes of 10, 10
    // and 5, then completion. Once a transfer has started, the next call comes from onEvent.
    void dispatch() {
        while (!stopped_) {
            if (index_ <= 0) return completion();
            bool started = false;
            for (auto& slot : slots_) {
                if (index_ <= 0) break;
                if (!slot.address.empty()) continue;
                const std::size_t row = static_cast<std::size_t>(index_ - 1);
                --index_;
                if (startFile(slot, row)) started = true;
            }
            drawPercent();
            if (started) return;
            // With each slot busy and rows left, no pass could make progress, so the loop has to
            // stop here and wait for a transfer to end.
            if (std::none_of(slots_.begin(), slots_.end(),
                             [](const Slot& s) { return s.address.empty(); }) &&
                index_ > 0)
                return;
        }
    }

    // Reached whenever the rows have run out, while other transfers may still be going; the one
    // that frees the last slot gets past this check.
    void completion() {
        if (std::any_of(slots_.begin(), slots_.end(),
                        [](const Slot& s) { return !s.address.empty(); }))
            return;
        saveCheck();
        game_.files.dataSaveSys(loadfilesTimeKey(music_), std::to_string(lasttime_));
        finish();
    }

    // With 120 recorded for an id, a row modified at 100 or 120 is skipped and one at 130 is
    // fetched.
    bool current(const DownloadFileRecord& row) const {
        const auto it = check_.find(std::to_string(row.id));
        return it != check_.end() && it->second >= row.modified;
    }

    bool startFile(Slot& slot, std::size_t row) {
        const DownloadFileRecord& rec = rows_[row];
        if (current(rec)) return false;
        const bool android = game_.drawEnv().device == DeviceKind::Android;
        const auto path = downloadStoredPath(rec, android);
        auto& files = game_.platform.files();
        if (!path || passesLink(files.root(platform::BaseDir::Documents), *path)) {
            platform::logWarn("asset list: refused the path of file " + std::to_string(rec.id));
            return false;
        }
        if (!rec.dir.empty()) {
            std::string folder;
            // Makes the folders one level at a time: "image/bg/" makes "image", then "image/bg",
            // and the empty part after the last slash is skipped.
            for (const auto& part : split(rec.dir, "/")) {
                if (part.empty()) continue;
                folder += (folder.empty() ? "" : "/") + part;
                if (!files.isDir(folder, platform::BaseDir::Documents))
                    files.makeDir(folder, platform::BaseDir::Documents);
            }
        }
        const auto& app = game_.state.APPMASTERS;
        // The server is asked for the plain name, even where the stored one gains ".txt". The
        // "&token=" part also keeps the address from being empty, which would mark the slot as
        // free.
        slot.address =
            (app ? app->fileDLurl : std::string()) + rec.dir + rec.name + "&token=" + token_;
        slot.index = row;
        slot.count = 0;
        slot.path = *path;
        fetch(slot);
        return true;
    }

    void fetch(Slot& slot) {
        auto self = shared_from_this();
        // The callback carries the address, not the slot, because slots are reused: a late event
        // for a file that has left its slot finds no match in slotOf and is dropped.
        const std::string address = slot.address;
        game_.platform.http().download(
            address, slot.path,
            view_.visit().guard(
                [self, address](const platform::DownloadEvent& e) { self->onEvent(address, e); }));
    }

    Slot* slotOf(const std::string& address) {
        for (auto& s : slots_)
            if (s.address == address) return &s;
        return nullptr;
    }

    void onEvent(const std::string& address, const platform::DownloadEvent& e) {
        if (stopped_ || finished_) return;
        Slot* slot = slotOf(address);
        if (!slot) return;
        if (e.phase == platform::DownloadPhase::Progress) {
            // The bar follows the transfer with the smallest expected size: while one of 5000
            // bytes is shown, an event expecting 2000 takes over, and later events expecting 5000
            // no longer move it.
            if (!tracked_ || tracked_->first > e.bytesExpected) tracked_ = {e.bytesExpected, 0};
            if (tracked_->first == e.bytesExpected) tracked_->second = e.bytesReceived;
            drawBar();
            return;
        }
        if (e.phase != platform::DownloadPhase::Ended) return;
        // A reply with an error status is a failure too: its body is no file.
        const bool failed = e.isError || e.status < 200 || e.status >= 300;
        if (failed) {
            ++slot->count;
            if (slot->count < kFileTries) {
                // The version may have been recorded since this transfer began, by another row
                // with the same id; then the slot is freed instead of trying again.
                if (current(rows_[slot->index])) {
                    *slot = Slot{};
                    return dispatch();
                }
                return fetch(*slot);
            }
            platform::logWarn("asset download: file " + std::to_string(rows_[slot->index].id) +
                              " failed " + std::to_string(kFileTries) + " times");
            return fail();
        }
        const DownloadFileRecord& rec = rows_[slot->index];
        if (game_.platform.device().platformName() == "ios")
            game_.platform.files().excludeFromBackup(slot->path, platform::BaseDir::Documents);
        const std::string key = std::to_string(rec.id);
        if (!check_.contains(key) || check_[key] < rec.modified) {
            check_[key] = rec.modified;
            // checkSave_ starts at 0, so the map is written at the first recorded file and then at
            // each tenth after it (1, 11, 21). A run cut short forgets at most nine files, which
            // are then fetched again.
            if (--checkSave_ <= 0) {
                saveCheck();
                checkSave_ = kCheckSaveEvery;
            }
        }
        *slot = Slot{};
        // Lets the next progress event choose a new transfer to follow; until then drawBar shows
        // an empty bar.
        if (tracked_ && tracked_->first == e.bytesExpected) tracked_.reset();
        drawBar();
        dispatch();
    }

    void drawBar() {
        if (!window_ || !window_->exists()) return;
        if (tracked_ && tracked_->first > 0)
            updateGauge(static_cast<double>(tracked_->second), static_cast<double>(tracked_->first),
                        bar_);
        else
            updateGauge(0, 1, bar_);
    }

    // Other transfers may still be running: stopped_ makes onEvent ignore them, and errorShown_
    // keeps it to one alert. Neither completion nor finish runs, so the stored time does not move
    // and onDone is not called.
    void fail() {
        if (errorShown_) return;
        errorShown_ = true;
        // The rest stop here: the player goes back to the title.
        stopped_ = true;
        AlertHold& hold = view_.ALERT();
        SceneManager& gm = game_.gm();
        // The window goes with the alert's answer, so the title is not left under it.
        std::weak_ptr<platform::Group> window = window_;
        hold.set(view_.alerts().showAlert(getTextData(1) + "t2022",
                                          getServerErrorMessage(game_.state.LangMaster),
                                          {game_.text("title.ok")}, [&hold, &gm, window](int) {
                                              hold.clear();
                                              if (auto w = window.lock(); w && w->exists())
                                                  w->removeSelf();
                                              gm.requestView(views::mode_title);
                                          }));
    }

    void saveCheck() {
        platform::Json map = platform::Json::object();
        for (const auto& [k, v] : check_) map[k] = v;
        game_.files.dataSaveSys(loadfilesCheckKey(music_), platform::dumpJson(map));
    }

    // Also the end of a run that fetched nothing, so onDone does not mean that files arrived. The
    // layer is emptied before the callback, as otherwise anything the callback put on it would be
    // wiped.
    void finish() {
        finished_ = true;
        stopped_ = true;
        allDelete(*game_.gm().front_message());
        window_.reset();
        if (onDone_) {
            auto done = std::move(onDone_);
            done();
        }
    }

    View& view_;
    Game& game_;
    std::vector<int> tags_;
    bool list_ = true;
    bool music_ = false;
    std::function<void()> onDone_;
    std::map<std::string, std::int64_t> check_;
    std::vector<DownloadFileRecord> rows_;
    std::int64_t lasttime_ = 0;
    std::vector<Slot> slots_;
    std::int64_t index_ = 0, indexMax_ = 0;
    int checkSave_ = 0;
    std::string token_;
    std::optional<std::pair<long long, long long>> tracked_;  // expected, received
    bool errorShown_ = false, stopped_ = false, finished_ = false;
    std::shared_ptr<platform::Group> window_, barGroup_, percent_;
    Gauge bar_;
};

}  // namespace

// Makes the next run of either kind start afresh: time 0, and an empty text that start reads as no
// map.
void resetDownloadKeys(LocalFiles& files) {
    for (bool music : {false, true}) {
        files.dataSaveSys(loadfilesTimeKey(music), "0");
        files.dataSaveSys(loadfilesCheckKey(music), "");
    }
}

// Music keeps its own time and map, so an ordinary run cannot move the time past music files that
// the player has declined.
std::string loadfilesTimeKey(bool music) {
    return music ? "loadfilesTime2" : "loadfilesTime";
}
std::string loadfilesCheckKey(bool music) {
    return music ? "loadfilesCheck2" : "loadfilesCheck";
}

// Counts rows handed out, less one, not files finished, and cuts to one decimal: 3 rows with 1
// left give floor(1 * 1000 / 3) / 10 = 33.3. Before the first row the result is negative and is
// raised to 0; with rows listed it stays below 100 even when none are left.
double downloadPercent(std::int64_t indexMax, std::int64_t index) {
    if (indexMax <= 0) return 100;
    const double p = std::floor(static_cast<double>(indexMax - index - 1) * 1000.0 /
                                static_cast<double>(indexMax)) /
                     10.0;
    return std::clamp(p, 0.0, 100.0);
}

// A whole value loses its decimal: 50 gives "50/100%", 33.3 gives "33.3/100%".
std::string downloadPercentText(double percent) {
    std::ostringstream out;
    if (percent == std::floor(percent))
        out << static_cast<long long>(percent);
    else
        out << std::fixed << std::setprecision(1) << percent;
    return out.str() + "/100%";
}

// Where a row's file is stored, or nothing when the row is refused. The directory must end in a
// slash because the name is joined straight on: "image/bg" and "a.png" would become
// "image/bga.png". The final check comes after the Android suffix ("a.png" becomes "a.png.txt"),
// so it covers the path really used.
std::optional<std::string> downloadStoredPath(const DownloadFileRecord& row, bool android) {
    if (row.name.empty() || row.name.find('/') != std::string::npos) return std::nullopt;
    if (!row.dir.empty() && row.dir.back() != '/') return std::nullopt;
    std::string name = row.name;
    if (android && name.find(".png") != std::string::npos) name += ".txt";
    const std::string path = row.dir + name;
    if (!platform::Files::isSafeRelative(path) || path.find('\\') != std::string::npos)
        return std::nullopt;
    return path;
}

// Returns at once; onDone is called later from finish, and not at all when the run ends in an
// error.
void networkFileDL(View& view, int tag, std::function<void()> onDone) {
    std::make_shared<Download>(view, std::vector<int>{tag}, false, std::move(onDone))->start();
}

// The temporary pointer goes after this statement, and the callback registered in start keeps the
// run alive from then on.
void networkFileDL(View& view, std::vector<int> tags, std::function<void()> onDone) {
    std::make_shared<Download>(view, std::move(tags), true, std::move(onDone))->start();
}

}  // namespace game
