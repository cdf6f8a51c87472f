/*
 * Gives the friend and application lists their common steps as free functions that keep no state
 * of their own. Replies are turned into pair rows and profiles, and the caller owns both lists and
 * passes them back in when a pair is to be removed. The seen-friends file is read, changed and
 * written whole, while the drawing helpers put the header and the count into a group the caller
 * supplies.
 */
#include "screens/services/friend_lists.h"

#include <algorithm>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/local_files.h"
#include "core/network_error.h"
#include "core/rows/friend_row.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "core/view_names.h"
#include "platform/log.h"
#include "rules/friends.h"
#include "rules/rule_formulas.h"
#include "screens/services/etc_frame.h"

namespace game {

std::optional<std::vector<FriendRecord>> friendRowsOf(const Reply& reply) {
    if (reply.kind != ReplyKind::Json || !reply.json.is_array()) return std::nullopt;
    return parseRows<FriendRecord>(reply.json);
}

// For the numbers 3 and 7 the condition holds both, the limit is 2 and 7 comes first. The reply's
// order is therefore not that of `ids`. A number listed twice raises the limit but asks for no
// further row.
LoadParams friendProfilesParams(const std::vector<std::int64_t>& ids) {
    LoadParams params;
    if (!ids.empty()) {
        std::vector<FieldValue> list(ids.begin(), ids.end());
        params.condition = {{"id", ConditionValue(std::move(list))}};
    }
    params.limit = static_cast<std::int64_t>(ids.size());
    params.order = "id DESC";
    return params;
}

ProfileList friendProfilesOf(const Reply& reply) {
    ProfileList out;
    if (reply.kind != ReplyKind::Json || !reply.json.is_array()) return out;
    for (const auto& row : reply.json) {
        // Elements that are not objects are skipped without leaving a gap, so a position here need
        // not match the one in the reply.
        if (row.is_object()) out.emplace_back(row);
    }
    return out;
}

// `done` also runs for "NoData" and for a malformed reply, then with an empty list; a transport
// error ends in the alert and skips it.
void loadFriendProfiles(View& view, const std::vector<std::int64_t>& ids,
                        std::function<void(ProfileList)> done) {
    view.game.remote.loadDB(
        "masters", "all", friendProfilesParams(ids),
        view.visit().guard([&view, done = std::move(done)](const HttpResult& result) {
            const Reply reply = classifyReply(result);
            if (reply.kind == ReplyKind::TransportError) return NetworkErrorMessage(view);
            if (reply.kind != ReplyKind::NoData && reply.kind != ReplyKind::Json) {
                platform::logWarn("friend profiles: the reply is no list of rows");
            }
            done(friendProfilesOf(reply));
        }));
}

std::int64_t profileId(const platform::Json& profile) {
    const auto it = profile.find("id");
    if (it == profile.end()) return 0;
    // An id that does not read as a whole number gives 0, the same as a missing one.
    return rowWhole(*it).value_or(0);
}

std::optional<std::int64_t> takePairRow(std::vector<FriendRecord>& rows, std::int64_t aid,
                                        std::int64_t other) {
    // A pair is looked up with its smaller number in `ida`: player 9 and friend 4 search for ida
    // 4, idb 9, whichever of the two is playing.
    const std::int64_t a = std::min(aid, other), b = std::max(aid, other);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const FriendRecord& r) { return r.ida == a && r.idb == b; });
    if (it == rows.end()) return std::nullopt;
    // Copied out first, because the erase invalidates the iterator.
    const std::int64_t id = it->id;
    rows.erase(it);
    return id;
}

void takeProfile(ProfileList& profiles, std::int64_t other) {
    for (auto& p : profiles) {
        // Resetting instead of erasing keeps the other profiles at their positions. The loop runs
        // on after a match, so a repeated profile is emptied too.
        if (p && profileId(*p) == other) p.reset();
    }
}

platform::Json loadFriendAlerts(LocalFiles& files) {
    const std::string text = files.dataLoadSys(kFriendAlertsKey).value_or("");
    // A missing or empty file returns before the parse and so logs no warning; the warning is kept
    // for text that is no object.
    if (text.empty()) return platform::Json::object();
    platform::Json seen = platform::parseJsonValue(text);
    if (!seen.is_object()) {
        platform::logWarn("friend_alerts is not a JSON object: read as empty");
        return platform::Json::object();
    }
    return seen;
}

void markFriendSeen(LocalFiles& files, std::int64_t id) {
    // The whole file is written back, so the old entries must be loaded first. Marking 42 adds
    // "42": true, and marking it again changes nothing. A broken file is replaced by an object
    // with just this friend.
    platform::Json seen = loadFriendAlerts(files);
    seen[std::to_string(id)] = true;
    files.dataSaveSys(kFriendAlertsKey, seen.dump());
}

void backToFriendFront(View& view) {
    view.gm.setView(views::mode_friend_front, std::nullopt, std::string("downup"));
}

void drawFriendHeader(View& view, platform::Group& group, const char* titleImage) {
    drawEtcHeader(view, group, titleImage);
    // The button's handler keeps a bare pointer, so the view must outlive the button.
    View* v = &view;
    drawEtcBack(view, group, [v] { backToFriendFront(*v); });
}

void drawFriendCount(View& view, platform::Group& group, const std::string& prefix,
                     std::int64_t count) {
    // Until the player's row is loaded, the limit shown is that of level 1.
    const std::int64_t lv = view.game.state.MASTERS ? view.game.state.MASTERS->lv : 1;
    auto label = drawText(view.game.drawEnv(),
                          prefix + std::to_string(count) + "/" + std::to_string(getFriendMax(lv)),
                          0, 0, 16, platform::Color{255, 255, 255, 255}, TextStyle::Full);
    label->name = "friendCount";
    group.insert(label);
    // x is the label's centre, so half its width is taken off: a label 60 wide is centred at 285
    // to end at 315.
    label->x = platform::kStageWidth - 5 - label->contentWidth() / 2;
    label->y = kFriendCountY;
}

}  // namespace game
