/*
 * Sends friend requests, keeps the friend list and the count of waiting requests in PlayState, and
 * draws another player's list row. A request is a chain of server replies, loadProfile,
 * countPending, loadPair and sendRow, which share one FriendRequest; a step either starts the next
 * or ends the chain through outcome or fail. getFriend fills FRIEND, which checkFriends and
 * checkNewFriendAll read without asking the server. friendAppCount asks only while FRIEND_APP_QTY
 * is empty, so the count has to be reset before it is loaded afresh.
 */
#include "rules/friends.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/friend_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "core/view.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"

namespace game {

namespace {

std::string number(std::int64_t n) {
    return std::to_string(n);
}

NumStyle digits(const char* prefix, double spacing, double scale) {
    NumStyle style;
    style.prefix = prefix;
    style.spacing = spacing;
    style.scale = scale;
    return style;
}

// A missing column gives nothing rather than 0, so each caller picks its own fallback.
std::optional<std::int64_t> rowNumberOf(const platform::Json& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end()) return std::nullopt;
    return rowWhole(*it);
}

// One friend request from start to outcome; it lives in its callbacks.
struct FriendRequest {
    FriendRequest(View& v, std::shared_ptr<platform::Group> layer, std::function<void()> done)
        : view(v), inputLayer(std::move(layer)), onDone(std::move(done)) {}

    // A reference, so the view must outlive the replies still under way.
    View& view;
    std::shared_ptr<platform::Group> inputLayer;
    std::function<void()> onDone;
    // The other player's number, first as typed, then as the profile row gives it.
    std::int64_t target = 0;
    // Only ida and idb are used, the smaller number in ida.
    FriendRecord pair{};
    // The pair's stored row; when still empty after loadPair, sendRow inserts one.
    std::optional<FriendRecord> row;

    Game& game() const { return view.game; }

    void outcome(FriendSendOutcome result) {
        game().gm().nowLoadingGroup().stopFunc();
        // The layer may have left the screen while the replies were awaited, so a pointer that is
        // not null is not enough.
        if (inputLayer && inputLayer->exists()) {
            resetViewB(*inputLayer);
            inputLayer->y = 0;
        }
        MessageContent content;
        content.souce = {friendSendText(result, view.game.state.LangMaster)};
        // Copies onDone and refers to the view itself, not to this request, which may be gone
        // before the message is closed.
        makeMessage(view, std::move(content), std::nullopt, [&view = view, onDone = onDone] {
            view.game.gm().nowLoadingGroup().playFunc();
            if (onDone) onDone();
        });
    }

    void fail() { NetworkErrorMessage(view); }
};

using Request = std::shared_ptr<FriendRequest>;

// Takes one of three ways: inserts a row, writes nothing when the other player's request already
// stands, or turns the existing row into this player's request. Pairs who are already friends must
// be ruled out first, as loadPair does, or the update would undo the friendship.
void sendRow(const Request& r) {
    Game& g = r->game();
    const std::int64_t aid = g.state.AID;
    // An insert and an update are confirmed by different reply kinds, so each save names the one
    // it expects and anything else is a failure.
    auto confirmed = [r](ReplyKind wanted) {
        return [r, wanted](const HttpResult& result) {
            if (classifyReply(result).kind != wanted) return r->fail();
            r->outcome(FriendSendOutcome::Sent);
        };
    };
    if (!r->row) {
        // The sorted pair does not tell who asked; only the send column does.
        g.remote.saveDB("friends", {{"id", ""}},
                        {{"ida", r->pair.ida},
                         {"idb", r->pair.idb},
                         {"case", caseColumn(FriendCase::Request)},
                         {"send", aid}},
                        confirmed(ReplyKind::Insert), false);
        return;
    }
    // When 5 asks 9 and the row already has send 9, nothing is written, yet 5 is told the request
    // was sent.
    if (r->row->pairCase() == FriendCase::Request && r->row->send == r->target) {
        // The other player asked first: that request waits for the friends screens.
        r->outcome(FriendSendOutcome::Sent);
        return;
    }
    // Made this player's request again: a row of another case keeps no
    // other sender, or the request would stand in this player's own inbox.
    g.remote.saveDB("friends", {{"id", r->row->id}},
                    {{"case", caseColumn(FriendCase::Request)}, {"send", aid}},
                    confirmed(ReplyKind::Update), false);
}

void loadPair(const Request& r) {
    LoadParams params;
    // One row serves both directions because the numbers are sorted: 9 asking 5 looks for ida 5
    // and idb 9, just as 5 asking 9 does.
    params.condition = {{"ida", r->pair.ida}, {"idb", r->pair.idb}};
    r->game().remote.loadDB("friends", "first", params, [r](const HttpResult& result) {
        const Reply reply = classifyReply(result);
        if (reply.kind == ReplyKind::Json) {
            r->row = parseRow<FriendRecord>(reply.json);
            // An unreadable row must not pass for a missing one, or sendRow would insert a second
            // row for the pair. NoData is the reply that truly means no row.
            if (!r->row) return r->fail();
        } else if (reply.kind != ReplyKind::NoData) {
            return r->fail();
        }
        if (r->row && r->row->pairCase() == FriendCase::Friends)
            return r->outcome(FriendSendOutcome::AlreadyFriends);
        sendRow(r);
    });
}

// A full inbox is told before the pair is judged, the player's own number included.
void countPending(const Request& r) {
    LoadParams params;
    // Requests the target sent are left out, so only those received count towards the limit.
    params.condition = {{"case", "0"}, {"freeFields", pendingRequestsFragment(r->target)}};
    r->game().remote.loadDB("friends", "count", params, [r](const HttpResult& result) {
        const auto count = readCount(classifyReply(result));
        if (!count) return r->fail();
        // 49 waiting requests still let this one through; 50 do not.
        if (*count >= kFriendRequestsMax) return r->outcome(FriendSendOutcome::TargetFull);
        const std::int64_t aid = r->game().state.AID;
        // A request to oneself, or with 0 on either side, stops before a pair is formed.
        if (aid == r->target || aid == 0 || r->target == 0) {
            return r->outcome(FriendSendOutcome::NotAllowed);
        }
        r->pair.ida = std::min(aid, r->target);
        r->pair.idb = std::max(aid, r->target);
        loadPair(r);
    });
}

void loadProfile(const Request& r) {
    LoadParams params;
    params.condition = {{"id", r->target}};
    r->game().remote.loadDB("masters", "first", params, [r](const HttpResult& result) {
        const Reply reply = classifyReply(result);
        // No profile has this number, which is an answer for the player and not a network failure.
        if (reply.kind == ReplyKind::NoData) return r->outcome(FriendSendOutcome::NotFound);
        if (reply.kind != ReplyKind::Json) return r->fail();
        // From here on the number in the profile row is used; the typed one stays if that column
        // cannot be read.
        r->target = rowNumberOf(reply.json, "id").value_or(r->target);
        countPending(r);
    });
}

}  // namespace

std::string friendSendText(FriendSendOutcome outcome, std::string_view lang) {
    switch (outcome) {
        case FriendSendOutcome::NotFound:
            return getTextData("friend.notFound", lang);
        case FriendSendOutcome::NotAllowed:
            return getTextData("friend.notAllowed", lang);
        case FriendSendOutcome::AlreadyFriends:
            return getTextData("friend.already", lang);
        case FriendSendOutcome::TargetFull:
            return getTextData("friend.targetFull", lang);
        case FriendSendOutcome::Sent:
            return getTextData("friend.sent", lang);
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // about an outcome without a text.
    return {};
}

std::optional<std::int64_t> friendTargetId(std::string_view typed) {
    // from_chars alone would take a leading minus, so "-5" has to be turned away here.
    if (typed.empty() ||
        !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    // Digits alone can still overflow: 9223372036854775808 is one more than 64 signed bits hold
    // and gives nothing. Leading zeros are accepted, so "007" gives 7.
    if (error != std::errc{} || end != typed.data() + typed.size()) return std::nullopt;
    return value;
}

std::string pendingRequestsFragment(std::int64_t player) {
    // The brackets around the OR matter, since AND binds tighter in SQL: without them a row with
    // the player in ida would match whoever sent it.
    const std::string p = number(player);
    return "(`ida`=" + p + " OR `idb`=" + p + ") AND `send`<>" + p;
}

void friendSend(View& view, std::string_view targetId, std::shared_ptr<platform::Group> inputLayer,
                std::function<void()> onDone) {
    auto r = std::make_shared<FriendRequest>(view, std::move(inputLayer), std::move(onDone));
    view.game.gm().nowLoadingGroup().playFunc();
    const auto target = friendTargetId(targetId);
    // Nothing is asked of the server for an unusable number, but it still ends through outcome,
    // which stops the overlay started above.
    if (!target) {
        r->outcome(FriendSendOutcome::NotFound);
        return;
    }
    r->target = *target;
    loadProfile(r);
}

bool checkFriends(const PlayState& state, std::int64_t id) {
    if (!state.FRIEND) return false;
    return std::find(state.FRIEND->begin(), state.FRIEND->end(), id) != state.FRIEND->end();
}

std::vector<std::int64_t> friendIdsOf(std::int64_t aid, const platform::Json& rows) {
    std::vector<std::int64_t> out;
    for (const FriendRecord& f : parseRows<FriendRecord>(rows)) {
        if (f.pairCase() != FriendCase::Friends) continue;
        // The friend is the side that is not this player: for aid 5, the pair 5 and 9 gives 9, and
        // 2 and 5 gives 2.
        out.push_back(f.ida == aid ? f.idb : f.ida);
    }
    return out;
}

void getFriend(View& view, std::function<void()> callback) {
    Game& g = view.game;
    g.remote.getDBsql("friends", friendListStatement(g.state.AID),
                      [&view, callback = std::move(callback)](const HttpResult& result) {
                          const Reply reply = classifyReply(result);
                          // FRIEND keeps its earlier value on this path; any other reply replaces
                          // or clears it.
                          if (reply.kind == ReplyKind::TransportError) {
                              NetworkErrorMessage(view);
                              return;
                          }
                          PlayState& s = view.game.state;
                          s.FRIEND.reset();
                          if (reply.kind == ReplyKind::Json) {
                              auto ids = friendIdsOf(s.AID, reply.json);
                              // An empty list is not stored: newFriendMark, given one with an
                              // empty seen text, would report a new friend.
                              if (!ids.empty()) s.FRIEND = std::move(ids);
                          }
                          if (callback) callback();
                      });
}

void friendAppCount(View& view, std::function<void()> callback, std::function<void()> failed) {
    Game& g = view.game;
    // A known count, 0 included, is kept, and the callback then runs within this call.
    if (g.state.FRIEND_APP_QTY) {
        if (callback) callback();
        return;
    }
    g.remote.getDBsql(
        "friends", friendRequestCountStatement(g.state.AID),
        [&view, callback = std::move(callback),
         failed = std::move(failed)](const HttpResult& result) {
            const Reply reply = classifyReply(result);
            if (reply.kind == ReplyKind::TransportError) {
                // Returns before the count is stored, so the next call asks the server again.
                if (failed) return failed();
                NetworkErrorMessage(view);
                return;
            }
            std::int64_t count = 0;
            if (reply.kind == ReplyKind::Json && reply.json.is_array() && !reply.json.empty()) {
                // The value stands in the first row under the literal column name count(*); if
                // unreadable it becomes 0, which is then kept as a known count.
                count = rowNumberOf(reply.json[0], "count(*)").value_or(0);
            }
            view.game.state.FRIEND_APP_QTY = count;
            if (callback) callback();
        });
}

bool newFriendMark(const std::optional<std::vector<std::int64_t>>& friends,
                   const std::string& seen) {
    if (!friends) return false;
    // Nothing seen yet makes the loaded friends new, without parsing an empty text as JSON.
    if (seen.empty()) return true;
    const platform::Json list = platform::parseJsonValue(seen);
    if (!list.is_object()) {
        // A broken list counts as none seen: the mark shows, and the friend
        // list writes the file again.
        platform::logWarn("friend_alerts is not a JSON object");
        return true;
    }
    // The seen list is keyed by player number as text: with friends 5 and 9 and only the key "5",
    // 9 is missing and the mark shows.
    return std::any_of(friends->begin(), friends->end(),
                       [&](std::int64_t id) { return !list.contains(number(id)); });
}

bool checkNewFriendAll(Game& game) {
    return newFriendMark(game.state.FRIEND, game.files.dataLoadSys(kFriendAlertsKey).value_or(""));
}

OtherPlayer otherPlayerOf(const platform::Json& profile) {
    OtherPlayer p;
    p.data = profile;
    const auto it = profile.find("name");
    if (it != profile.end()) p.name = rowText(*it);
    p.leaderno = rowNumberOf(profile, "leaderno").value_or(0);
    p.leaderlv = rowNumberOf(profile, "leaderlv").value_or(0);
    // These two stay empty when missing, so the row leaves out their marks; the leader's number
    // and level fall back to 0 because they are drawn regardless.
    p.lv = rowNumberOf(profile, "lv");
    p.arenaClass = rowNumberOf(profile, "class");
    return p;
}

std::shared_ptr<platform::Image> setOtherPlayerList(Game& game, platform::Group& group,
                                                    const OtherPlayer& player,
                                                    OtherPlayerTap onTapRow,
                                                    OtherPlayerTap onTapLeader) {
    const DrawEnv env = game.drawEnv();
    auto base = setImage(env, group, "image/ui/friend_list.png");
    base->xScale = base->yScale = 0.5;
    base->vars["data"] = player.data;
    // The player and handler are copied, as the caller's own may be gone by the time of a tap;
    // game is a reference and must outlive the row.
    base->addTapListener([&game, player, onTapRow](const platform::TapEvent& e) {
        game.sound.play("sound/click.wav");
        if (onTapRow) onTapRow(e, player);
        return true;
    });

    const CharaRecord chara =
        getCharaData(game.platform.random(), static_cast<int>(player.leaderno));
    auto token =
        makeCharaPiece(env, UnitType::player, {static_cast<int>(player.leaderno), chara.atb});
    group.insert(token);
    token->x = -120;
    // The token carries the profile under val, while the base carries it under data.
    token->vars["val"] = player.data;
    token->addTapListener([&game, player, onTapLeader](const platform::TapEvent& e) {
        game.sound.play("sound/click.wav");
        if (onTapLeader) onTapLeader(e, player);
        return true;
    });
    auto lv = drawText(env, "Lv", 0, 0, 8, std::nullopt, TextStyle::Full);
    group.insert(lv);
    lv->x = -122;
    lv->y = 18;
    drawNumOld(env, group, static_cast<double>(player.leaderlv), -112, 18, NumAlign::Right,
               digits("lv_", 7, 0.35));

    auto name =
        drawText(env, player.name, 0, 0, 12, platform::Color{80, 0, 0, 255}, TextStyle::Plain);
    group.insert(name);
    name->x = -30;
    name->y = -8;
    const double wide = name->contentWidth();
    // Squeezes a long name in width only: 140 wide gives a scale of 0.75. A shorter name is not
    // stretched.
    if (wide > 105) name->xScale = 105 / wide;

    // A mark with its number to the right, on the row's lower line.
    auto markedNumber = [&](const char* path, double x, std::int64_t value, const char* font) {
        auto mark = setImage(env, group, path);
        mark->xScale = mark->yScale = 0.5;
        mark->x = x;
        mark->y = 12;
        drawNumOld(env, group, static_cast<double>(value), x + 18, 12, NumAlign::Center,
                   digits(font, 8, 0.4));
    };
    // Each mark has its own fixed x, so a missing level does not shift the class.
    if (player.lv) markedNumber("image/home/status_lv_b.png", 40, *player.lv, "lvb");
    if (player.arenaClass)
        markedNumber("image/ui/mark_class.png", 95, *player.arenaClass, "class_");
    return base;
}

}  // namespace game
