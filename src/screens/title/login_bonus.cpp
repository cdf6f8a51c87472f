/*
 * Pays the first home visit of a game day and the points that other players' battles left in the
 * alerts row. loginBonus compares the last login with the server time, takes the new columns from
 * loginBonusTotals and sends them as a paid chain, whose effect opens the bonus window. Closing
 * that window, or a visit on a day already paid, leads to helperPoint, which reads the alerts row
 * and pays it through a second chain. Both paths work on the player record in the game's state, so
 * it and the server time must be loaded first.
 */
#include "screens/title/login_bonus.h"

#include <array>
#include <memory>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/game_day.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/paid_chain.h"
#include "core/remote_table.h"
#include "core/rows/master_row.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/friends.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "screens/title/mode_home.h"

namespace game {

namespace {

constexpr LoginRewardType kPt = LoginRewardType::mark_pt;
constexpr LoginRewardType kDiamond = LoginRewardType::icon_diamond;
// Rereads of an `alerts` row that changed between its read and its reset.
constexpr int kAlertsRereads = 3;

struct TableEntry {
    std::int64_t day;
    LoginRewardType type;
    std::int64_t qty;
};
// Days up to 100 with a reward, in order.
constexpr std::array<TableEntry, 32> kRewards = {{
    {1, kPt, 100},  {2, kDiamond, 10},  {3, kPt, 100},  {4, kDiamond, 10},
    {5, kPt, 100},  {6, kDiamond, 10},  {7, kPt, 100},  {9, kDiamond, 20},
    {11, kPt, 200}, {13, kDiamond, 20}, {15, kPt, 200}, {17, kDiamond, 20},
    {19, kPt, 200}, {22, kDiamond, 30}, {25, kPt, 300}, {28, kDiamond, 30},
    {31, kPt, 300}, {34, kDiamond, 30}, {37, kPt, 300}, {40, kDiamond, 30},
    {45, kPt, 500}, {50, kDiamond, 50}, {55, kPt, 500}, {60, kDiamond, 50},
    {65, kPt, 500}, {70, kDiamond, 50}, {75, kPt, 500}, {80, kDiamond, 50},
    {85, kPt, 500}, {90, kDiamond, 50}, {95, kPt, 500}, {100, kDiamond, 50},
}};
// Must equal the last day in the table. From this day on the next reward comes from the odd and
// even rule in loginRewardOf, and below it the search for a later entry is sure to find one.
constexpr std::int64_t kTableEnd = 100;

// Dark enough to read on the window's cream.
constexpr platform::Color kRose{210, 40, 110, 255};
constexpr platform::Color kMint{20, 130, 80, 255};
constexpr platform::Color kInk{70, 40, 20, 255};

bool onHome(ModeHome& home) {
    return home.gm.nowView() == &home;
}

// The row of the bonus window: an icon and its number beside it.
void drawRewardRow(const DrawEnv& env, platform::Group& layer, const std::string& icon,
                   double iconScale, std::int64_t qty, double y) {
    auto image = setImage(env, layer, icon);
    image->xScale = image->yScale = iconScale;
    image->x = 125;
    image->y = y;
    auto digits = layer.newGroup();
    drawNumOld(env, *digits, static_cast<double>(qty), 145, y, NumAlign::Right,
               {.prefix = "lv_", .spacing = 8, .scale = 0.5, .rgba = std::nullopt});
}

void drawLine(const DrawEnv& env, platform::Group& layer, const std::string& text, double size,
              platform::Color colour, double y) {
    auto line = drawText(env, text, 0, 0, size, colour);
    line->x = 160;
    line->y = y;
    layer.insert(line);
}

void showBonusWindow(ModeHome& home, const LoginBonusTotals& totals) {
    MessageContent content;
    // Five empty lines make it the larger window.
    content.souce = {"\n\n\n\n\n"};
    MessageImage anchor;
    // The page's drawing hangs on its first picture, so it comes and goes with the page.
    anchor.name = "image/ui/white.png";
    anchor.props = {{"alpha", 0}};
    anchor.func = [&home, totals](const std::shared_ptr<platform::Image>& image) {
        platform::Group* layer = image->parent();
        if (!layer) return;
        const DrawEnv env = home.game.drawEnv();
        drawLine(env, *layer, home.game.text("loginBonus.title"), 16, kRose, 160);
        drawRewardRow(env, *layer, "image/item/gold.png", 0.25, kLoginGold, 190);
        if (totals.today) {
            drawLine(env, *layer,
                     home.game.text("loginBonus.total", {std::to_string(totals.logincount)}), 16,
                     kMint, 225);
            drawRewardRow(env, *layer, rewardIcon(totals.today->type), 0.5, totals.today->qty, 255);
        }
        if (totals.next) {
            drawLine(env, *layer,
                     home.game.text("loginBonus.next", {std::to_string(totals.next->day)}), 12,
                     kInk, 290);
            drawRewardRow(env, *layer, rewardIcon(totals.next->type), 0.5, totals.next->qty, 318);
        }
    };
    content.souceImage = {{anchor}};
    // The report waits for this window to close, so the two do not stand on top of each other. The
    // bonus is already in the player record, so both adds pass 0.
    makeMessage(home, std::move(content), std::nullopt, [&home] {
        if (!onHome(home)) return;
        helperPoint(home);
        addDiamond(home, 0);
        addGold(home, 0);
    });
    home.gm.nowLoadingGroup().stopFunc();
}

void showReport(ModeHome& home, const std::string& text) {
    MessageContent content;
    content.souce = {text};
    makeMessage(home, std::move(content));
}

// Declared early because the calls form a ring: payAlerts goes back to lookAtAlerts when its reset
// is refused, and that leads through reportAlerts to payAlerts again, with `rereads` counting the
// rounds.
void lookAtAlerts(ModeHome& home, int rereads);

// Resets the row to what it held when read, then pays its points: a failed reset pays
// nothing, and a row that changed meanwhile matches nothing and is read again.
void payAlerts(ModeHome& home, const AlertRecord& alerts, const std::string& text, int rereads) {
    Game& g = home.game;
    PlayState& s = g.state;
    // Both kinds of points go into one sum: 30 as a helper and 50 from the arena make 80, so a
    // player with 1000 ends at 1080 if the bound in addedPt allows it.
    const std::int64_t points = alerts.helppoint + alerts.battle;
    const std::int64_t before = s.PLAYERS->pt;
    const std::int64_t after = addedPt(before, points).value;
    const FieldList read = {
        {"helppoint", alerts.helppoint}, {"battle", alerts.battle}, {"battleid", alerts.battleid}};
    const FieldList zeros = {{"helppoint", 0}, {"battle", 0}, {"battleid", 0}};
    // The key holds the id and the three values read, so the update finds the row only while they
    // still stand. With helppoint read as 30 and since raised to 40, no row matches, the step is
    // refused and the 40 stay for the next read.
    FieldList key = {{"id", s.AID}};
    key.insert(key.end(), read.begin(), read.end());
    ChainStep reset = ChainStep::save("alerts", key, zeros, read);
    reset.found = {{"alerts", {{"id", s.AID}}, read, true}};
    reset.leaves = {{"alerts", {{"id", s.AID}}, zeros, true}};

    PaidChain chain;
    chain.name = "helper report";
    chain.steps = {std::move(reset),
                   ChainStep::save("players", {{"id", s.AID}}, {{"pt", after}}, {{"pt", before}})};
    // Runs after the saves: the points enter the local record here and not before, so a refused
    // reset leaves it as it was. They count even when the player has left the home; only the
    // report is dropped then.
    chain.effects = {[&home, after, text] {
        if (home.game.state.PLAYERS) home.game.state.PLAYERS->pt = after;
        home.gm.nowLoadingGroup().stopFunc();
        if (onHome(home)) showReport(home, text);
    }};
    chain.firstRefused = [&home, rereads] {
        home.gm.nowLoadingGroup().stopFunc();
        // The first look passes 0, so refusals at 0, 1 and 2 read the row again and the one at 3
        // gives up, after four tries in all.
        if (rereads >= kAlertsRereads) {
            platform::logWarn("helper report: the alerts row keeps changing; left for later");
            NetworkErrorMessage(home);
            return;
        }
        lookAtAlerts(home, rereads + 1);
    };
    g.paidChains.run(std::move(chain));
}

void reportAlerts(ModeHome& home, const AlertRecord& alerts, int rereads) {
    Game& g = home.game;
    g.gm().nowLoadingGroup().playFunc();
    if (alerts.battleid <= 0) {
        payAlerts(home, alerts, helperReportText(alerts, std::nullopt, g.state.LangMaster),
                  rereads);
        return;
    }
    const std::string sql = masterNameStatement(alerts.battleid);
    g.remote.getDBsql("masters", sql, [&home, alerts, rereads](const HttpResult& result) {
        const Reply reply = classifyReply(result);
        // Nothing has been reset yet, so the points stay in the row for a later look. A reply that
        // arrives but holds no usable name does not stop the payment; the text then uses the
        // wording without a name.
        if (reply.kind == ReplyKind::TransportError) {
            NetworkErrorMessage(home);
            return;
        }
        std::optional<std::string> name;
        if (reply.kind == ReplyKind::Json && reply.json.is_array() && !reply.json.empty() &&
            reply.json[0].is_object() && reply.json[0].contains("name"))
            name = rowText(reply.json[0]["name"]);
        payAlerts(home, alerts, helperReportText(alerts, name, home.game.state.LangMaster),
                  rereads);
    });
}

void lookAtAlerts(ModeHome& home, int rereads) {
    Game& g = home.game;
    LoadParams params;
    params.condition = {{"id", g.state.AID}};
    // A server chain: a report under way finishes also when the home is left.
    g.remote.loadDB("alerts", "first", params, [&home, rereads](const HttpResult& result) {
        const Reply reply = classifyReply(result);
        if (reply.kind == ReplyKind::TransportError) {
            NetworkErrorMessage(home);
            return;
        }
        if (reply.kind == ReplyKind::NoData) return;
        auto alerts = parseRow<AlertRecord>(reply.json);
        if (reply.kind != ReplyKind::Json || !alerts) {
            platform::logWarn("helper report: the alerts row could not be read");
            return;
        }
        if (alerts->helppoint <= 0 && alerts->battle <= 0) return;
        if (!home.game.state.PLAYERS) return;
        reportAlerts(home, *alerts, rereads);
    });
}

}  // namespace

std::string rewardIcon(LoginRewardType type) {
    return type == kDiamond ? "image/ui/icon_diamond.png" : "image/ui/mark_pt.png";
}

std::optional<LoginReward> loginRewardOf(std::int64_t logincount) {
    // Past the table the days alternate: 101 is odd and gives 200 friend points, 102 is even and
    // gives 20 diamonds. Within it a day without an entry, such as 8, gives nothing. The distance
    // stays 0 because the reward is today's.
    if (logincount > kTableEnd) {
        if (logincount % 2 != 0) return LoginReward{kPt, 200, 0};
        return LoginReward{kDiamond, 20, 0};
    }
    for (const auto& e : kRewards)
        if (e.day == logincount) return LoginReward{e.type, e.qty, 0};
    return std::nullopt;
}

std::optional<LoginReward> nextLoginReward(std::int64_t logincount) {
    // Every day past the table pays, so after day 100 the next reward is day 101's, one day away.
    // Below that the first later entry counts: after day 7 it is day 9's 20 diamonds, with a
    // distance of 2.
    if (logincount >= kTableEnd) {
        auto next = loginRewardOf(logincount + 1);
        if (next) next->day = 1;
        return next;
    }
    for (const auto& e : kRewards)
        if (e.day > logincount) return LoginReward{e.type, e.qty, e.day - logincount};
    return std::nullopt;
}

bool newLoginDay(const Setting& setting, std::int64_t login, std::int64_t now) {
    return now > 0 && !sameGameDay(setting, login, now);
}

// Works only on its arguments and changes no state. With logincount 4 and 500 points it counts day
// 5, adds 100 points to make 600 and 3000 gold, bounds permitting, and names day 6's 10 diamonds
// as next. Columns without a reward keep the player's values, so the caller can save all of them
// together.
LoginBonusTotals loginBonusTotals(const PlayerRecord& player, std::int64_t now) {
    LoginBonusTotals t;
    t.login = now;
    t.logincount = player.logincount + 1;
    t.today = loginRewardOf(t.logincount);
    t.next = nextLoginReward(t.logincount);
    t.gold = addedGold(player.gold, kLoginGold).value;
    t.pt = player.pt;
    t.diamond = player.diamond;
    if (t.today && t.today->type == kPt) t.pt = addedPt(t.pt, t.today->qty).value;
    // Kept within the cap when it is saved, like every other diamond change.
    if (t.today && t.today->type == kDiamond)
        t.diamond = addedDiamond(t.diamond, t.today->qty).value;
    return t;
}

std::string helperReportText(const AlertRecord& alerts, const std::optional<std::string>& name,
                             std::string_view lang) {
    std::string text = getTextData("loginBonus.report", lang);
    if (alerts.helppoint > 0)
        text += getTextData("loginBonus.helped", lang, {std::to_string(alerts.helppoint)});
    // The arena part hangs on the battle id. Its second number is a tenth of the points by whole
    // division: 50 points give 5 and 50.
    if (alerts.battleid > 0) {
        const std::string arena = name ? getTextData("loginBonus.arenaOf", lang, {*name})
                                       : getTextData("loginBonus.arena", lang);
        text +=
            getTextData("loginBonus.stopped", lang,
                        {arena, std::to_string(alerts.battle / 10), std::to_string(alerts.battle)});
    }
    return text;
}

bool loginBonus(ModeHome& home) {
    Game& g = home.game;
    PlayState& s = g.state;
    if (s.TimeMaster == 0) {
        NetworkErrorMessage(home);
        return false;
    }
    if (!s.PLAYERS) {
        platform::logError("login bonus: no player loaded");
        return false;
    }
    if (!newLoginDay(g.setting, s.PLAYERS->login, s.TimeMaster)) {
        helperPoint(home);
        return false;
    }
    g.gm().nowLoadingGroup().playFunc();
    s.HELPERLOG = std::map<std::string, bool>{};
    g.files.dataSaveSys("helplog", "{}");

    PlayerRecord& p = *s.PLAYERS;
    // Taken before the record is overwritten just below, as `p` refers to the live record; the
    // chain step needs the values the row held before.
    const FieldList found = {{"gold", p.gold},
                             {"pt", p.pt},
                             {"diamond", p.diamond},
                             {"login", p.login},
                             {"logincount", p.logincount}};
    const LoginBonusTotals totals = loginBonusTotals(p, s.TimeMaster);
    // The record takes the new login time before the server answers, so another visit on the same
    // game day goes to helperPoint and does not pay twice.
    p.gold = totals.gold;
    p.pt = totals.pt;
    p.diamond = totals.diamond;
    p.login = totals.login;
    p.logincount = totals.logincount;
    addGold(home, 0);

    // The day's mark (login, logincount) and what it pays are columns of one row: one save.
    PaidChain chain;
    chain.name = "login bonus";
    chain.steps = {ChainStep::save("players", {{"id", s.AID}},
                                   {{"gold", totals.gold},
                                    {"pt", totals.pt},
                                    {"diamond", totals.diamond},
                                    {"login", totals.login},
                                    {"logincount", totals.logincount}},
                                   found)};
    chain.effects = {[&home, totals] {
        if (onHome(home)) {
            showBonusWindow(home, totals);
        } else {
            home.gm.nowLoadingGroup().stopFunc();
        }
        if (totals.today && totals.today->type == kDiamond)
            diamondLog(home.game, DiamondLogCase::LoginBonus, totals.today->qty);
    }};
    g.paidChains.run(std::move(chain));

    // Sent beside the chain and not as a step of it, so the bonus does not depend on this time
    // stamp; only a transport error is shown.
    g.remote.saveDB(
        "masters", {{"id", s.AID}}, {{"modified", s.TimeMaster}},
        [&home](const HttpResult& result) {
            if (classifyReply(result).kind == ReplyKind::TransportError) NetworkErrorMessage(home);
        },
        false);
    return true;
}

bool helperPoint(ModeHome& home) {
    Game& g = home.game;
    PlayState& s = g.state;
    // With a spacing of 60 and a last look at 1000, a call at 1059 is turned away and one at 1060
    // goes ahead. The time is set before the request, so a failed read also uses up the minute.
    if (s.ALERTS_LOAD > s.TimeMaster - kAlertsSpacing) return false;
    s.ALERTS_LOAD = s.TimeMaster;
    lookAtAlerts(home, 0);
    getFriend(home, home.visit().guard([&home] {
        if (checkNewFriendAll(home.game)) home.showFriendBadge();
    }));
    return true;
}

}  // namespace game
