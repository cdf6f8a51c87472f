/*
 * Decides when a battle is won, shows the victory screen, then books the rewards and moves on to
 * the result view. clearCheck leads to clearFunc and victoryScreen, whose first touch after the OK
 * picture calls rewards. That function changes the player's records in memory, fills resultPost
 * and, for quests other than arena and raid ones, hands over to questChain, which turns the
 * changes into one chain of saves ending in showResult. resultPost is shared along this path and
 * has to be complete before the view is requested. The sound channel travels the whole way so that
 * showResult can fade it out.
 */
#include "screens/battle/victory.h"

#include "screens/battle/battle_outcome.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "platform/log.h"
#include "rules/diamond_log.h"
#include "rules/friends.h"
#include "rules/player_resources.h"
#include "rules/rule_formulas.h"
#include "rules/unit_collection.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/suspend_resume.h"
#include "screens/battle/victory_rules.h"

namespace game {
namespace {

using platform::Json;

constexpr std::int64_t kHelpPointCap = 10000;
constexpr std::int64_t kFirstThreeStars = 25;

bool shownObj(const std::shared_ptr<platform::DisplayObject>& obj) {
    return obj && obj->exists();
}

// The stage entry of the area record, or null.
const Json* stageEntry(const ModeGame& v) {
    const PlayState& st = v.game.state;
    if (!st.STAGE_MASTERS) return nullptr;
    const auto k = st.STAGE_MASTERS->find(v.state().stageType);
    if (k == st.STAGE_MASTERS->end()) return nullptr;
    const auto a = k->second.find(v.state().area);
    if (a == k->second.end()) return nullptr;
    const Json& list = a->second.stage;
    // Stages count from 1 and the list from 0, so stage 3 reads entry 2. A stage of 0 or one past
    // the end of the list gives null.
    if (!list.is_array() || v.state().stage < 1 || v.state().stage > static_cast<int>(list.size()))
        return nullptr;
    return &list[v.state().stage - 1];
}

// Answers 0 when the stage data is missing, which matches no valid stage, so planQuests then opens
// no further area.
int stageCount(const ModeGame& v) {
    const PlayState& st = v.game.state;
    if (!st.STAGE_MASTERS) return 0;
    const auto k = st.STAGE_MASTERS->find(v.state().stageType);
    if (k == st.STAGE_MASTERS->end()) return 0;
    const auto a = k->second.find(v.state().area);
    if (a == k->second.end() || !a->second.stage.is_array()) return 0;
    return static_cast<int>(a->second.stage.size());
}

// The log is an object keyed by helper id. A missing or unreadable one is replaced by an empty
// object and saved at once, so callers can use contains() and assign keys without checking the
// type.
Json readHelperLog(Game& g) {
    const auto text = g.files.dataLoadSys("helplog");
    Json log = text ? platform::parseJsonValue(*text) : Json();
    if (!log.is_object()) {
        log = Json::object();
        g.files.dataSaveSys("helplog", "{}");
    }
    return log;
}

// The helper's friend points for this clear: once per helper until the log is reset.
void rewardHelperPoints(ModeGame& v) {
    if (!v.state().helper) return;
    if (fieldInt(*v.state().helper, "id") == 0) {
        // Clearing the helper also keeps it out of resultPost, and leaves questChain without a
        // helper id to credit or log.
        v.state().helper.reset();  // a stage guest earns nothing
        return;
    }
    Game& g = v.game;
    const Json log = readHelperLog(g);
    const std::string id = std::to_string(fieldInt(*v.state().helper, "id"));
    // The log is only read here. The entry is written by questChain's effect, so these points must
    // be settled before that runs.
    if (log.contains(id) || !g.state.PLAYERS) return;
    const bool friendOf = checkFriends(g.state, fieldInt(*v.state().helper, "id"));
    // 10 points for a friend and 5 for anyone else, cut at getMaxPt(): two below the maximum, a
    // friend brings just 2.
    g.state.PLAYERS->pt = std::min(g.state.PLAYERS->pt + (friendOf ? 10 : 5), getMaxPt());
}

// Best effort: the friend helper's row gets 10 points, at most the cap.
void creditHelper(Game& g, std::int64_t id) {
    LoadParams params;
    params.condition.emplace_back("id", std::to_string(id));
    // The new total is built from the row as read, so the save waits for the load's answer. An
    // error or a reply that is no object ends it without a write.
    g.remote.loadDB("alerts", "first", params, [&g, id](const HttpResult& r) {
        if (r.isError) return;
        std::int64_t points = 10;
        if (r.response != "NoData") {
            const Json row = platform::parseJsonValue(r.response);
            if (!row.is_object()) return;
            // A stored 9995 would become 10005 and is cut to 10000. Without a row the helper
            // starts at 10.
            points = std::min<std::int64_t>(
                static_cast<std::int64_t>(numberField(row, "helppoint")) + 10, kHelpPointCap);
        }
        g.remote.saveDB("alerts", {{"id", std::to_string(id)}},
                        {{"helppoint", std::to_string(points)}}, [](const HttpResult&) {});
    });
}

// What one clear changes in the quest records: the rows to send, and whether the three-star reward
// is due.
struct QuestPlan {
    std::vector<QuestRecord> rows;
    bool threeStars = false;
};

// Updates QUESTS in memory as it plans, so the returned rows already match the local records. A
// second call for the same clear would be planning against the changed records.
QuestPlan planQuests(ModeGame& v, int bonus) {
    QuestPlan plan;
    PlayState& st = v.game.state;
    const std::string areaKey = std::to_string(v.state().area);
    // The lookup creates the record when the area has none yet, which is why its area field may be
    // empty and is filled in below.
    QuestRecord& rec = st.QUESTS[areaKey];
    if (rec.area.empty()) rec.area = areaKey;
    if (const auto stars = improvedStars(rec.data, v.state().stage, bonus)) {
        rec.data = *stars;
        plan.rows.push_back({"", std::to_string(st.AID), areaKey, rec.data});
        // Set only inside this branch: three stars count for the reward when improvedStars gave a
        // new list, not merely because the result was three.
        plan.threeStars = bonus == 3;
    }
    // Clearing the last stage of an area opens the next: in area 3 with 10 stages, stage 10 adds a
    // record for area 4 with no stars. This needs a normal quest of stage type 1, and an area
    // already present is left as it is.
    const std::string nextKey = std::to_string(v.state().area + 1);
    if (v.state().questtype == QuestType::normal && v.state().stageType == 1 &&
        !st.QUESTS.count(nextKey) && v.state().stage == stageCount(v)) {
        st.QUESTS[nextKey] = {"", std::to_string(st.AID), nextKey, ""};
        plan.rows.push_back(st.QUESTS[nextKey]);
    }
    return plan;
}

// rows must not be empty, since front() is read; questChain checks that before calling. One
// account check is enough because planQuests gives the rows the same mid.
ChainStep questsStep(const std::vector<QuestRecord>& rows) {
    ChainStep step = ChainStep::bestEffortSql("quests", questsUpsertStatement(rows));
    step.found = {accountCheck(rows.front().mid)};
    // Sent again it writes the same lists; done once every row holds its list.
    for (const auto& r : rows)
        step.leaves.push_back({"quests", {{"mid", r.mid}, {"area", r.area}}, {{"data", r.data}}});
    return step;
}

void showResult(ModeGame& v, std::optional<int> channel) {
    // Used both directly and as the callback after the closing scenes, so it captures the channel
    // by value and does not rely on this call's locals.
    auto finish = [&v, channel] {
        v.gm.nowLoadingGroup().playFunc();
        v.gm.requestView(views::mode_result, v.state().resultPost);
        if (channel) v.game.sound.fadeOut(*channel);
    };
    if (v.state().stageExtras.advend.empty()) return finish();
    const Json steps = platform::parseJsonValue(v.state().stageExtras.advend);
    // The loading overlay has been up since rewards began; it is stopped for the scenes, and
    // finish starts it again before the view changes.
    v.gm.nowLoadingGroup().stopFunc();
    makeADV(v, steps, nullptr, finish);
}

// Builds the saves for a quest clear in order: quest rows, level, player values, then new units
// with the moved unit index. Memory is updated before each step is built, so the step carries the
// new values, with the old ones from before beside them. units is taken by value because the
// three-star gift may be added to it.
void questChain(ModeGame& v, const Json& before, std::vector<UnitRecord> units, bool levelRose,
                std::optional<int> channel) {
    Game& g = v.game;
    PlayState& st = g.state;
    const std::string aid = std::to_string(st.AID);
    const QuestPlan plan = planQuests(v, v.state().resultPost["bonus"].get<int>());
    PaidChain chain{"questClear"};
    if (!plan.rows.empty()) chain.steps.push_back(questsStep(plan.rows));
    if (plan.threeStars) {
        v.state().resultPost["getDia"] = kFirstThreeStars;
        // Has to happen before the players step is built below, as that step reads the diamond
        // count from the record. The log entry goes to the best-effort list instead of the main
        // steps.
        st.PLAYERS->diamond = addedDiamond(st.PLAYERS->diamond, kFirstThreeStars).value;
        chain.bestEffort.push_back(
            diamondLogStep(diamondLogRecord(g, DiamondLogCase::ThreeStars, kFirstThreeStars)));
        if (const Json* entry = stageEntry(v);
            entry && entry->contains("gift") && (*entry)["gift"].is_object()) {
            const Json& gift = (*entry)["gift"];
            UnitRecord u;
            u.no = fieldInt(gift, "no");
            // A gift that names no level gets 1, and one without a limit gets 0.
            u.lv = fieldInt(gift, "lv", 1);
            u.limit = fieldInt(gift, "limit", 0);
            units.push_back(u);
            v.state().resultPost["unit"].push_back(u.no);
            const std::string key = std::to_string(u.no);
            auto& fresh = v.state().resultPost["new"];
            if (!st.BOOKS.count(key) && std::find(fresh.begin(), fresh.end(), u.no) == fresh.end())
                fresh.push_back(u.no);
        }
    }
    // The masters row is sent only when the level went up; the experience itself travels with the
    // players step.
    if (levelRose && st.MASTERS) {
        chain.steps.push_back(ChainStep::save("masters", {{"id", aid}},
                                              {{"lv", std::to_string(st.MASTERS->lv)}},
                                              {{"lv", fieldText(before, "lv")}}));
    }
    // These names pick the old values, and the list given to rowValues picks the new ones. Keep
    // the two lists alike when a column is added, and add it to before in rewards as well.
    const std::vector<std::string> cols{"power", "gold",  "diamond",   "exp",
                                        "pt",    "piece", "piecetotal"};
    FieldList found;
    for (const auto& c : cols) found.emplace_back(c, fieldText(before, c.c_str()));
    chain.steps.push_back(ChainStep::save(
        "players", {{"id", aid}},
        rowValues(*st.PLAYERS, {"power", "gold", "diamond", "exp", "pt", "piece", "piecetotal"}),
        std::move(found)));
    // Read ahead of takeUnits, because the later step sends this old index beside the one the
    // record holds afterwards.
    const std::int64_t indexBefore = st.PLAYERS->unitindex;
    const TakenUnits taken = units.empty() ? TakenUnits{} : takeUnits(st, units);
    if (!taken.units.empty()) {
        chain.steps.push_back(unitsInsertStep(st.AID, taken.units));
        chain.steps.push_back(ChainStep::save("players", {{"id", aid}},
                                              rowValues(*st.PLAYERS, {"unitindex"}),
                                              {{"unitindex", std::to_string(indexBefore)}}));
    }
    std::optional<std::int64_t> helperId;
    if (v.state().helper) helperId = fieldInt(*v.state().helper, "id");
    // Books, helper id and channel are copied in, since the chain may outlive this call; the
    // screen and the game are held by reference.
    chain.effects.push_back([&v, &g, books = taken.newBooks, helperId, channel] {
        redrawHeader(v, HeaderNumber::Gold);
        addBooks(g, books);
        if (helperId) {
            Json log = readHelperLog(g);
            const std::string key = std::to_string(*helperId);
            // The log entry guards the credit: a helper already listed is neither credited nor
            // written again. Someone who is no friend gets no credit but is still logged.
            if (!log.contains(key)) {
                if (checkFriends(g.state, *helperId)) creditHelper(g, *helperId);
                log[key] = true;
                g.files.dataSaveSys("helplog", log.dump());
                // Rebuilt from the whole log rather than extended by one key, so HELPERLOG ends up
                // equal to the saved file.
                std::map<std::string, bool> kept;
                for (auto it = log.begin(); it != log.end(); ++it) kept[it.key()] = true;
                g.state.HELPERLOG = std::move(kept);
            }
        }
        showResult(v, channel);
    });
    g.paidChains.run(std::move(chain));
}

// The rewards common to every kind, then the kind's branch.
void rewards(ModeGame& v, std::optional<int> channel) {
    Game& g = v.game;
    PlayState& st = g.state;
    v.gm.nowLoadingGroup().playFunc();
    // Without a player record nothing can be booked, so this leaves before anything is changed and
    // shows the network error instead.
    if (!st.PLAYERS) {
        platform::logError("a victory with no player loaded: nothing written");
        NetworkErrorMessage(v);
        return;
    }
    PlayerRecord& p = *st.PLAYERS;
    const Stars stars = starsOf(v.state().enemyBuster, v.state().enemyMax, v.state().turn, v.rows(),
                                v.state().deadCount);
    // A snapshot taken before pieces, experience, gold or points are added. questChain sends these
    // as the old values, so moving this below any of the gains would make old and new agree
    // wrongly.
    const Json before = {{"gold", p.gold},
                         {"power", p.power},
                         {"diamond", p.diamond},
                         {"exp", p.exp},
                         {"pt", p.pt},
                         {"piece", p.piece},
                         {"piecetotal", p.piecetotal},
                         {"lv", st.MASTERS ? st.MASTERS->lv : 1}};
    Json& r = v.state().resultPost;
    // Starts the result afresh; unit, new, helper and getDia are placeholders filled in later.
    // goldPlus is the gold as collected, while the multiplier is applied only to the player's
    // total.
    r = Json{{"area", v.state().area},
             {"stage", v.state().stage},
             {"enemyBuster", v.state().enemyBuster},
             {"turn", v.state().turn},
             {"deadCount", v.state().deadCount},
             {"bonus", stars.bonus},
             {"starA", stars.a},
             {"starB", stars.b},
             {"starC", stars.c},
             {"goldBefore", p.gold},
             {"goldPlus", v.state().gold},
             {"lvBefore", before["lv"]},
             {"expBefore", p.exp},
             {"exp", 25},
             {"unit", Json::array()},
             {"new", Json::array()},
             {"helper", nullptr},
             {"stageImage", v.state().stageParams.img},
             {"getDia", 0}};
    addPiece(st, v.state().getPiece);
    bool levelRose = false;
    // Only a normal quest with master data gains experience. The 25 is written in the exp entry of
    // resultPost too, so change both together.
    if (v.state().questtype == QuestType::normal && st.MASTERS) {
        const LevelGain lg = gainExp(st.MASTERS->lv, p.exp, p.power, 25);
        st.MASTERS->lv = lg.lv;
        p.exp = lg.exp;
        p.power = lg.power;
        levelRose = lg.rose;
    }
    // Clamped like every other gold gain.
    p.gold = addedGold(p.gold, multipliedGold(v.state().gold, stars.multiplier)).value;
    std::vector<UnitRecord> units;
    // A unit won twice is listed twice, but is new just once: with 7 and 7 and no book entry, unit
    // becomes [7, 7] and new becomes [7].
    for (int no : v.state().getUnit) {
        UnitRecord u;
        u.no = no;
        u.lv = 1;
        units.push_back(u);
        r["unit"].push_back(no);
        auto& fresh = r["new"];
        if (!st.BOOKS.count(std::to_string(no)) &&
            std::find(fresh.begin(), fresh.end(), no) == fresh.end())
            fresh.push_back(no);
    }
    // Comes before the helper is copied into the result, because it drops a guest with id 0, and
    // before questChain, which saves the points it adds.
    rewardHelperPoints(v);
    if (v.state().helper) r["helper"] = *v.state().helper;
    if (v.state().questtype == QuestType::battle)
        v.outcome().arenaClear();
    else if (v.state().questtype == QuestType::raid)
        v.outcome().raidClear();
    else
        questChain(v, before, std::move(units), levelRose, channel);
    // At once and for every kind, while the chain runs: its journal keeps the chain safe.
    v.suspendRecord().breaksReset();
}

// Swings one property between high and low without end by calling itself after each round. The
// delay holds for the first round only, as the repeat passes 0. At 600 ms each way a full round
// takes 1200 ms.
void pulse(ModeGame& v, const std::shared_ptr<platform::DisplayObject>& obj,
           const std::string& prop, double low, double high, double ms, double delay) {
    // The callbacks hold a weak pointer, so the endless loop does not keep the picture alive and
    // stops once it is gone.
    std::weak_ptr<platform::DisplayObject> w = obj;
    v.visit().to(
        obj,
        tween({{prop, high}}, ms, delay, platform::Easing::Linear, [&v, w, prop, low, high, ms] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            v.visit().to(o, tween({{prop, low}}, ms, 0, platform::Easing::Linear,
                                  [&v, w, prop, low, high, ms] {
                                      if (auto again = w.lock())
                                          pulse(v, again, prop, low, high, ms, 0);
                                  }));
        }));
}

// Needs popGroup to exist, since it is dereferenced at once. The veil goes in first so that the
// banners lie above it, and everything later is timed from this call.
void victoryScreen(ModeGame& v, std::optional<int> channel) {
    const DrawEnv e = v.game.drawEnv();
    platform::Group& pop = *v.ui().popGroup;
    auto veil = pop.newRect(160, 240, 420, 580);
    veil->setFillColor(0, 0, 0, 150);
    // Shared by the touch listener and the delayed step at the end, both of which run after this
    // function has returned.
    veil->alpha = 0;
    // Takes every touch; once the OK picture shows, the first one runs the rewards.
    auto armed = std::make_shared<bool>(false);
    veil->addTouchListener([&v, armed, channel](const platform::TouchEvent& t) {
        // Returning true swallows the touch even while nothing is armed yet. The flag drops before
        // rewards runs, so a second touch cannot book the clear twice.
        if (t.phase != platform::TouchPhase::Began || !*armed) return true;
        *armed = false;
        rewards(v, channel);
        return true;
    });
    veil->addTapListener([](const platform::TapEvent&) { return true; });
    v.visit().to(veil, tween({{"alpha", 1}}, 500));
    auto banner1 = halfImage(e, pop, "image/battle/clear/1.png", 160, 200);
    banner1->xScale = banner1->yScale = 1.5;
    banner1->alpha = 0;
    v.visit().to(banner1, tween({{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 1}}, 800));
    auto banner3 = halfImage(e, pop, "image/battle/clear/3.png", 160, 200);
    banner3->xScale = banner3->yScale = 2;
    banner3->alpha = 0;
    std::weak_ptr<platform::Image> w3 = banner3;
    v.visit().to(
        banner3,
        tween({{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 1}}, 800, 0, platform::Easing::Linear,
              [&v, w3, e] {
                  auto b = w3.lock();
                  if (!b || !b->exists()) return;
                  for (int i = 0; i < 8; ++i) {
                      auto spark =
                          halfImage(e, *v.ui().popGroup, "image/battle/clear/4.png", b->x, b->y);
                      // Eight sparks, 45 degrees apart, fly 120 outwards: i = 2 gives a quarter
                      // turn, so that spark ends at the same x and at y + 120.
                      const double a = i * M_PI / 4;
                      v.visit().to(spark, tween({{"x", b->x + 120 * std::cos(a)},
                                                 {"y", b->y + 120 * std::sin(a)},
                                                 {"alpha", 0}},
                                                200, 0, platform::Easing::Linear, remover(spark)));
                  }
                  v.visit().to(b, tween({{"alpha", 0}}, 200));
                  // Waits 200 ms, the length of the fade just started, so that the two tweens do
                  // not both drive alpha at once.
                  pulse(v, b, "alpha", 0, 0.3, 600, 200);
              }));
    // Starts at x 480 and slides to 160 after a wait of 600 ms, arriving at 900 ms; its pulse
    // begins only then.
    auto banner2 = halfImage(e, pop, "image/battle/clear/2.png", 480, 260);
    v.visit().to(banner2, tween({{"x", 160}}, 300, 600, platform::Easing::Linear,
                                [&v, w = std::weak_ptr<platform::Image>(banner2)] {
                                    if (auto b = w.lock()) pulse(v, b, "xScale", 0.4, 0.5, 600, 0);
                                }));
    // At 1600 ms the banners have settled, the last fade having ended at about 1000 ms. The
    // picture and the flag come together, so a touch counts from the moment OK is visible.
    v.visit().delay(500 + 1100, [&v, veil, e, armed] {
        if (!veil->exists()) return;
        halfImage(e, *v.ui().popGroup, "image/ui/ok.png", 160, 360);
        *armed = true;
    });
}

}  // namespace

RowCheck accountCheck(const std::string& aid) {
    return {"players", {{"id", aid}}, {}, true};
}

// pages must hold at least one entry, because the OK picture and the optional second one are
// attached to the last page through back().
void battleMessage(ModeGame& v, std::vector<std::string> pages, std::vector<std::string> navi,
                   std::function<void()> then, std::string picture) {
    MessageContent m;
    m.souce = std::move(pages);
    m.navi = std::move(navi);
    // Both lists are brought to the number of pages: three pages with one navi entry get two empty
    // ones, and surplus entries are cut off.
    m.navi.resize(m.souce.size());
    m.souceImage.resize(m.souce.size());
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.props = {{"x", 160}, {"y", 320}};
    m.souceImage.back().push_back(ok);
    if (!picture.empty()) {
        MessageImage img;
        img.name = picture;
        img.props = {{"x", 160}, {"y", 200}};
        m.souceImage.back().push_back(img);
    }
    makeMessage(v, std::move(m), std::nullopt, std::move(then));
}

namespace outcome {

// A battle counts as cleared when no enemy is left and no gold lies in the window any more. Piles
// still waiting hold the clear back, and openInput then lets the player go on. A true answer tells
// openInput to stop there.
bool clearCheck(ModeGame& v) {
    if (v.state().enemyQty > 0) return false;
    for (auto it = v.state().goldData.begin(); it != v.state().goldData.end();) {
        const auto& pile = it->second;
        // Piles that are gone, hidden behind a null object or empty must not block the clear, so
        // they are dropped before the emptiness test.
        if (!pile || !shownObj(pile->obj) || pile->qty <= 0) {
            it = v.state().goldData.erase(it);
            continue;
        }
        // A pile below bottomLine has left the window and is removed as well, otherwise the table
        // would stay filled and the clear would wait on it.
        if (v.posXY(pile->obj->x, pile->obj->y).row >= v.state().bottomLine + 1) {
            pile->obj->removeSelf();
            it = v.state().goldData.erase(it);
            continue;
        }
        ++it;
    }
    if (!v.state().goldData.empty()) return false;
    v.outcome().clearFunc();
    return true;
}

void clearFunc(ModeGame& v) {
    // Accepts a call only from stay or bossbrake. As the phase becomes clear below, a repeated
    // call returns here and the screen is not built a second time.
    if (v.state().phase != BattlePhase::stay && v.state().phase != BattlePhase::bossbrake) return;
    v.game.bgm.free();
    const std::optional<int> channel = v.game.sound.play("sound/sel_win.wav");
    v.state().phase = BattlePhase::clear;
    // The whole top layer goes: the counters still count up the gold into it.
    if (v.ui().screenGroup) v.ui().screenGroup->isVisible = false;
    victoryScreen(v, channel);
}

}  // namespace outcome

}  // namespace game
