// The ranking overlay of the score battle screen: pages of 20 from the top, the page around
// the player, and the ranked players' profiles cached for the screen's visit.

#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/text_utils.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/friends.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"
#include "screens/quest/mode_quest_raid.h"
#include "screens/quest/quest_kit.h"

namespace game {

namespace {

using platform::Json;
using quest::numberIn;

constexpr double kScoreY = -12;

// The text form of the id serves as cache key, as part of the row's name and for the comparison
// with the player's own id; a row without an id gives "0".
std::string idText(const Json& row) {
    return std::to_string(numberIn(row, "id", 0));
}

}  // namespace

void ModeQuestRaid::openRanking() {
    const DrawEnv env = game.drawEnv();
    // Raising the serial makes the replies of requests still under way fail their comparison in
    // loadPage and pageRows, so they draw nothing.
    now_->overlay->open(*now_->overlayGroup, game.text("raid.ranking"),
                        [this] { ++now_->pageSerial; });
    platform::Group& h = now_->overlay->header();
    auto note = drawText(env, game.text("raid.rankingNote"), 0, 0, 8);
    note->x = platform::kStageWidth - 6 - note->width() / 2;
    note->y = ScoreOverlay::kHeaderY + 8;
    note->name = "rankingNote";
    h.insert(note);
    const auto button = [&](const std::string& label, const char* name) {
        // Right of the back button, left of the page label.
        auto b = makeFreeButton(env, label);
        b->x = 90;
        b->y = ScoreOverlay::kHeaderY + 8;
        b->name = name;
        // Both start hidden; loadPage then shows the one that leads to the other kind of page.
        b->isVisible = false;
        h.insert(b);
        return b;
    };
    now_->top20 = button("TOP20", "rankingTop20");
    now_->around = button(game.text("raid.around"), "rankingAround");
    Push(game, now_->top20, [this](const platform::TapEvent&) { loadPage(RankPage::Top, 0); });
    Push(game, now_->around, [this](const platform::TapEvent&) { loadPage(RankPage::Around, 0); });
    // Comes last, since it sets the overlay's label and switches the two buttons made above.
    loadPage(RankPage::Top, 0);
}

// Starts one page: the rows are requested here, pageRows adds the profiles not yet cached, and
// drawPage puts the result into the list. The kind and offset are stored first because drawPage
// and moreButton read them when the reply arrives.
void ModeQuestRaid::loadPage(RankPage page, std::int64_t offset) {
    now_->rankKind = page;
    now_->rankOffset = std::max<std::int64_t>(0, offset);
    const bool top = page == RankPage::Top;
    // The offset counts from 0 and the label from 1, so offset 20 reads 21 to 40.
    now_->overlay->setLabel(
        top ? game.text("raid.rankRange", {std::to_string(now_->rankOffset + 1),
                                           std::to_string(now_->rankOffset + kRankingPage)})
            : game.text("raid.aroundYou"));
    if (now_->top20) now_->top20->isVisible = !top;
    if (now_->around) now_->around->isVisible = top;
    // Only the newest request may draw. If a tap raises the serial from 5 to 6 while a reply is
    // awaited, the reply carrying 5 is dropped when it comes.
    const std::uint64_t serial = ++now_->pageSerial;
    const std::int64_t score = game.state.RAIDS ? game.state.RAIDS->score : 0;
    // Without a score there is no place to centre the page on, so the empty page is drawn without
    // a request. The serial is already raised, so an earlier reply cannot replace it.
    if (!top && score == 0) return drawPage(Json::array());
    const std::string statement = top ? rankingTopStatement(tableName(), now_->rankOffset)
                                      : rankingAroundStatement(tableName(), score);
    gm.nowLoadingGroup().playFunc();
    game.remote.getDBsql(
        tableName(), escape(statement), visit().guard([this, serial](const HttpResult& result) {
            if (serial != now_->pageSerial) return;
            const Reply reply = classifyReply(result);
            // A lost answer leaves the rows shown; the loading overlay's time-out asks.
            if (reply.kind == ReplyKind::TransportError) return;
            if (reply.kind != ReplyKind::Json || !reply.json.is_array()) {
                // A miss or a null is taken as an empty ranking and passes without a warning;
                // either way the empty page is drawn.
                if (reply.kind != ReplyKind::Miss && reply.kind != ReplyKind::Null)
                    platform::logWarn("score battle: the ranking got an unexpected reply");
                return drawPage(Json::array());
            }
            pageRows(serial, reply.json);
        }));
}

// Asks only for profiles the visit has not cached, each id once. When all are known, the page is
// drawn at once without a second request.
void ModeQuestRaid::pageRows(std::uint64_t serial, const Json& rows) {
    std::vector<std::int64_t> ids;
    for (const Json& row : rows) {
        const std::int64_t id = numberIn(row, "id", 0);
        if (id > 0 && !now_->mastersData.count(std::to_string(id)) &&
            std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    if (ids.empty()) return drawPage(rows);
    game.remote.getDBsql("masters", profilesStatement(ids),
                         visit().guard([this, serial, rows](const HttpResult& result) {
                             // Checked again, because another page may have been chosen while the
                             // profiles were loading.
                             if (serial != now_->pageSerial) return;
                             const Reply reply = classifyReply(result);
                             // Leaves before drawPage, so the list is not rebuilt after a lost
                             // answer.
                             if (reply.kind == ReplyKind::TransportError)
                                 return NetworkErrorMessage(*this);
                             if (reply.kind == ReplyKind::Json && reply.json.is_array()) {
                                 for (const Json& profile : reply.json)
                                     if (profile.is_object())
                                         now_->mastersData[idText(profile)] = profile;
                             }
                             // Also reached when the reply holds no usable profiles: the ranks and
                             // scores are still shown, with empty profiles where the cache has
                             // none.
                             drawPage(rows);
                         }));
}

// Rebuilds the list from the rows and ends the loading display that loadPage started, for an empty
// page too.
void ModeQuestRaid::drawPage(const Json& rows) {
    now_->overlay->clearList();
    const bool top = now_->rankKind == RankPage::Top;
    if (rows.empty()) {
        now_->overlay->showEmpty(game.text("raid.noData"));
    } else {
        if (top && now_->rankOffset > 0)
            now_->overlay->append(moreButton(now_->rankOffset - kRankingPage), 5);
        for (const Json& row : rows) now_->overlay->append(rankingRow(row), 5);
        // A full page is the only sign that more rows may follow: 20 rows at offset 20 add a
        // button for offset 40, while 19 rows add none.
        if (top && rows.size() == static_cast<std::size_t>(kRankingPage))
            now_->overlay->append(moreButton(now_->rankOffset + kRankingPage), 10);
    }
    gm.nowLoadingGroup().stopFunc();
}

// Serves both directions; an offset below the current one makes it the earlier button, which
// differs only in name. The target offset is captured now, so the tap does not depend on later
// changes to rankOffset.
std::shared_ptr<platform::Group> ModeQuestRaid::moreButton(std::int64_t offset) {
    const DrawEnv env = game.drawEnv();
    auto b = newDetachedGroup(env);
    b->name = offset < now_->rankOffset ? "rankingEarlier" : "rankingLater";
    placeImage(env, *b, "image/home/list.png", 0, 0);
    auto t = drawText(env, game.text("raid.more"), 0, 0, 13, std::nullopt, TextStyle::Full);
    b->insert(t);
    Push(game, b, [this, offset](const platform::TapEvent&) { loadPage(RankPage::Top, offset); });
    return b;
}

// Builds one row from the ranking data and the cached profile, so pageRows must have filled the
// cache before this runs.
std::shared_ptr<platform::Group> ModeQuestRaid::rankingRow(const Json& row) {
    const DrawEnv env = game.drawEnv();
    const std::string id = idText(row);
    const std::int64_t rank = numberIn(row, "rank", 0);
    auto g = newDetachedGroup(env);
    g->name = "rank_" + id;
    const bool own = id == std::to_string(game.state.AID);
    if (own) {
        auto glow = placeImage(env, *g, "image/home/list_b.png", 0, 0);
        // Stretches the glow to 360 wide; an image of width 0 is left alone to avoid dividing by
        // zero.
        if (glow->width() > 0) glow->xScale = 360 / glow->width();
        glow->name = "rankingOwn";
    }
    const auto cached = now_->mastersData.find(id);
    if (cached == now_->mastersData.end())
        platform::Log::get().once(
            platform::LogLevel::Warn, "score:profile:" + id,
            "score battle: ranked player " + id + " has no profile; shown empty");
    // An empty object stands in for a missing profile, so the row is still built and keeps its
    // rank and score.
    const Json profile = cached == now_->mastersData.end() ? Json::object() : cached->second;
    auto frame = setOtherPlayerList(
        game, *g, otherPlayerOf(profile), nullptr,
        [this](const platform::TapEvent&, const OtherPlayer& p) {
            // The status window needs full unit parameters, so they are made from the leader's
            // number and level alone. When none can be made, the tap does nothing.
            const auto params =
                makeParams(game.platform.random(), UnitType::player,
                           std::vector<UnitEntry>{{static_cast<int>(p.leaderno),
                                                   static_cast<int>(p.leaderlv), std::nullopt}},
                           1);
            if (!params) return;
            makeStatusWindow(*this, *params, gm.status_view(), StatusMode::Result,
                             [this] { allDelete(*gm.status_view()); });
        });
    // The frame may be null, so it is tested before the player's own row is made to flash.
    if (own && frame) flashing(game.platform.tweens(), frame);
    placeImage(env, *g, rankIcon(rank), -135, -12)->name = "rankIcon";
    auto rankText = drawText(env, game.text("raid.rank", {std::to_string(rank)}), 0, 0, 11,
                             std::nullopt, TextStyle::Full);
    rankText->x = -135;
    rankText->y = 12;
    rankText->name = "rankText";
    g->insert(rankText);
    auto score = drawText(env, std::to_string(numberIn(row, "score", 0)), 0, 0, 12, std::nullopt,
                          TextStyle::Full);
    // On the row's upper line, clear of the class badge of the lower one.
    score->x = 140 - score->width() / 2;
    score->y = kScoreY;
    score->name = "rankScore";
    g->insert(score);
    // Placed from the score's width so that it moves left as the number grows: a score 40 wide is
    // centred at 120 and puts the icon at 90.
    placeImage(env, *g, "image/score/icon_score.png", 140 - score->width() - 10, kScoreY)->name =
        "rankScoreIcon";
    return g;
}

}  // namespace game
