/*
 * Fetches one stored story scene from the stage tables and plays it over the current view.
 * sceneRowOf turns words into a SceneRow; playSceneRow makes sure the application row is loaded,
 * loadRow requests the table row, and playReply decodes the answer and starts the scene. One
 * shared callback travels through these steps, and each way out of them calls it with "" or with a
 * reason.
 */
#include "app/scene_row.h"

#include <charconv>
#include <memory>

#include "app/driver_player.h"
#include "core/game.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "story/stored_scene.h"

namespace game::app {

namespace {

using Started = std::shared_ptr<std::function<void(const std::string&)>>;

// Names the row in messages: "area 3", "stage 3-5" or "stage 3-5 (after)".
std::string describe(const SceneRow& row) {
    if (!row.stage) return "area " + std::to_string(row.area);
    return "stage " + std::to_string(row.area) + "-" + std::to_string(*row.stage) +
           (row.after ? " (after)" : "");
}

void playReply(Game& game, const SceneRow& row, const HttpResult& r, const Started& started) {
    const std::string what = describe(row);
    const std::string table = row.stage ? "stageDatas" : "stageMasters";
    const Reply reply = classifyReply(r);
    if (reply.kind == ReplyKind::NoData) return (*started)("no " + table + " row for " + what);
    if (reply.kind != ReplyKind::Json || !reply.json.is_object()) {
        // The reply may be a long error page, so only its first 80 bytes are quoted.
        return (*started)("the " + table + " row of " + what +
                          " did not load: " + r.response.substr(0, 80));
    }
    const char* column = row.after ? "advend" : "adv";
    const auto it = reply.json.find(column);
    // A missing column and an empty one both end as "has no scene".
    const std::string stored = it == reply.json.end() ? std::string() : rowText(*it);
    if (stored.empty()) return (*started)(what + " has no scene");
    auto steps = decodeStoredScene(stored);
    if (!steps || steps->empty()) return (*started)("the scene of " + what + " is no step list");
    // The view is looked up when the answer arrives, since it may have changed while the request
    // ran.
    View* view = game.gm().nowView();
    if (!view) return (*started)("no view is current yet");
    makeADV(*view, std::move(*steps));
    (*started)("");
}

void loadRow(Game& game, const SceneRow& row, const Started& started) {
    LoadParams params;
    if (row.stage) {
        params.condition = {{"area", FieldValue(row.area)}, {"stage", FieldValue(*row.stage)}};
    } else {
        params.condition = {{"id", FieldValue(row.area)}};
    }
    // The row is captured by value because the answer may come after the caller's copy is gone;
    // game is held by reference and must outlive the request.
    game.remote.loadDB(
        row.stage ? "stageDatas" : "stageMasters", "first", params,
        [&game, row, started](const HttpResult& r) { playReply(game, row, r, started); });
}

std::optional<std::int64_t> wholeOf(const std::string& text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The whole text has to be a number: "12x", "+5", an empty word and a value beyond 64 bits are
    // all refused.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

}  // namespace

std::optional<SceneRow> sceneRowOf(const std::vector<std::string>& words) {
    if (words.empty() || words.size() > 3) return std::nullopt;
    SceneRow row;
    const auto area = wholeOf(words[0]);
    if (!area) return std::nullopt;
    row.area = *area;
    if (words.size() >= 2) {
        row.stage = wholeOf(words[1]);
        if (!row.stage) return std::nullopt;
    }
    // `after` is set only when a stage was read, so an area row never asks for the "advend"
    // column.
    if (words.size() == 3) {
        if (words[2] != "e") return std::nullopt;
        row.after = true;
    }
    return row;
}

void playSceneRow(Game& game, const SceneRow& row,
                  std::function<void(const std::string&)> started) {
    // Shared because the callable is handed on through nested callbacks, which copy the pointer
    // instead of the function.
    auto done = std::make_shared<std::function<void(const std::string&)>>(std::move(started));
    loadAppMasterRow(game, [&game, row, done](bool loaded) {
        if (!loaded) return (*done)("the application row did not load");
        loadRow(game, row, done);
    });
}

}  // namespace game::app
