/*
 * Brings a stage's data together and opens the battle with it, and also shows the numbered guide
 * messages. loadStage fills stageParams from the arena map file, the raid data or a database row,
 * depending on the quest type, and each source leads to startStage. That builds the enemy kinds,
 * then either restores an interrupted battle or checks the stage, places the party and starts the
 * opening. The steps share the screen's state, so stageParams must be complete before startStage
 * runs. The guides are separate from this: story picks the text and storyMessage adds the arrows
 * and opens the window.
 */
#include "screens/battle/stage_loading.h"

#include <string>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/motions.h"
#include "core/network_error.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/unit_growth.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

// Guide arrows for the bar stand this far above its y.
constexpr double kPointerRise = 45;

}  // namespace

std::unique_ptr<StageLoading> makeStageLoading(ModeGame& screen) {
    return std::make_unique<StageLoading>(screen);
}

// The arena and raid branches reach startStage before this returns. An ordinary stage goes on in
// onStageRow when the reply arrives.
void StageLoading::loadStage() {
    if (v_.state().questtype == QuestType::battle) {
        const auto text =
            v_.game.files.dataLoadSys("data/map/battle.txt", platform::BaseDir::Resource);
        if (!text) platform::logWarn("battle: the arena map data/map/battle.txt is missing");
        v_.state().stageParams.map = text.value_or("");
        // The opponent's units are rewritten in the form a stage row uses, so startStage can read
        // both alike. A unit with key 3, no 12 and lv 40 becomes an entry named 3 holding that no
        // and lv.
        platform::Json enemy = platform::Json::object();
        for (const auto& [index, unit] : v_.state().enemyUnits.items()) {
            // The key names the entry, so a unit without one cannot be listed and is left out.
            if (!unit.is_object() || !unit.contains("key")) continue;
            enemy[fieldText(unit, "key")] = {{"no", numberOf(unit.value("no", platform::Json(0)))},
                                             {"lv", numberOf(unit.value("lv", platform::Json(1)))}};
        }
        v_.state().stageParams.enemy = enemy.dump();
        v_.state().stageParams.img = "battle";
        v_.state().stageParams.block = "2";
        startStage();
        return;
    }
    if (v_.state().questtype == QuestType::raid) {
        // A raid fills map, img, block and boss, but leaves the enemy text as it was.
        v_.state().stageParams.map = fieldText(v_.state().raidData, "map");
        v_.state().stageParams.img = fieldText(v_.state().raidData, "img");
        v_.state().stageParams.block = fieldText(v_.state().raidData, "block");
        v_.state().stageParams.boss = fieldText(v_.state().raidData, "bossData");
        startStage();
        return;
    }
    LoadParams params;
    params.condition = {{"area", FieldValue(std::to_string(v_.state().area))},
                        {"stage", FieldValue(std::to_string(v_.state().stage))}};
    v_.game.remote.loadDB("stageDatas", "first", params,
                          v_.visit().guard([this](const HttpResult& r) { onStageRow(r); }));
}

void StageLoading::onStageRow(const HttpResult& r) {
    // A transport failure leaves the overlay up; its own time-out offers the way out.
    if (r.isError) return;
    // This reply is bare text and not JSON, so it is tested before parsing; otherwise it would be
    // logged as a malformed row.
    if (r.response == "NoData") {
        NetworkErrorMessage(v_);
        return;
    }
    const platform::Json row = platform::parseJsonValue(r.response);
    // A failed parse gives a discarded value. Valid JSON of another kind, such as a list, is
    // refused as well, because the fields below are read by name.
    if (row.is_discarded() || !row.is_object()) {
        platform::logWarn("battle: the stage row is not a JSON object");
        NetworkErrorMessage(v_);
        return;
    }
    v_.state().stageParams.map = fieldText(row, "map");
    v_.state().stageParams.enemy = fieldText(row, "enemy");
    v_.state().stageParams.boss = fieldText(row, "boss");
    v_.state().stageExtras.adv = fieldText(row, "adv");
    v_.state().stageExtras.advend = fieldText(row, "advend");
    const PlayState& st = v_.game.state;
    // The picture and block come from the area's master entry first, and the single stage may then
    // override them. A miss at any level of the lookup leaves the values found so far.
    if (st.STAGE_MASTERS) {
        const auto k = st.STAGE_MASTERS->find(v_.state().stageType);
        if (k != st.STAGE_MASTERS->end()) {
            const auto a = k->second.find(v_.state().area);
            if (a != k->second.end()) {
                v_.state().stageParams.img = a->second.img;
                v_.state().stageParams.block = a->second.block;
                const platform::Json& list = a->second.stage;
                // Stages count from 1 and the list from 0, so stage 3 reads entry 2. A number
                // outside the list keeps the area's values.
                if (list.is_array() && v_.state().stage >= 1 &&
                    v_.state().stage <= static_cast<int>(list.size())) {
                    const platform::Json& entry = list[v_.state().stage - 1];
                    // contains must come first: on a constant JSON object, operator[] with a
                    // missing key is undefined.
                    if (entry.is_object() && entry.contains("map") && entry["map"].is_object()) {
                        const std::string img = fieldText(entry["map"], "img");
                        const std::string block = fieldText(entry["map"], "block");
                        // Empty text counts as not given, so a stage can override the picture and
                        // keep the area's block, or the reverse.
                        if (!img.empty()) v_.state().stageParams.img = img;
                        if (!block.empty()) v_.state().stageParams.block = block;
                    }
                }
            }
        }
    }
    startStage();
}

// Puts the units on the field and then applies the optional start settings from post. The units
// come first, because the gauge loops write to whatever playerData and enemyData hold at that
// moment.
void StageLoading::placeParty() {
    v_.units().startCharaSetting();
    // The type is tested as well as the presence, since get would throw on a value that is not a
    // number.
    if (v_.state().post.contains("startGauge") && v_.state().post["startGauge"].is_number()) {
        const double sp = v_.state().post["startGauge"].get<double>();
        for (const auto& [slot, unit] : v_.state().playerData)
            if (unit) unit->sp = sp;
        // The enemies of the first window too, so a test can see theirs fire at once.
        for (const auto& [index, unit] : v_.state().enemyData)
            if (unit) unit->sp = sp;
    }
    if (v_.state().post.contains("startField"))
        v_.items().layStartField(v_.state().post["startField"]);
}

// Gives the reason why the stage cannot be fought, or empty text if it can. It also judges
// enemyMax, so startStage asks only after stageSetting has run.
std::string StageLoading::unreadableStage() const {
    // The arena's map is the game's own and its kinds are the opponent's units.
    if (v_.state().questtype == QuestType::battle) return {};
    if (!v_.state().stageParams.enemy.empty()) {
        // With exceptions turned off, broken JSON gives a discarded value, which is not an object
        // either, so one test catches both bad syntax and the wrong shape.
        const platform::Json list =
            platform::Json::parse(v_.state().stageParams.enemy, nullptr, false);
        if (!list.is_object()) return "the enemy list is not a JSON object";
    }
    // Bosses are a list, while the enemies above are an object keyed by kind. Empty text is
    // accepted for both.
    if (!v_.state().stageParams.boss.empty()) {
        const platform::Json list =
            platform::Json::parse(v_.state().stageParams.boss, nullptr, false);
        if (!list.is_array()) return "the boss list is not a JSON list";
    }
    // Tested last, so that a malformed list is named as the cause before the mere lack of enemies.
    if (v_.state().enemyMax <= 0)
        return v_.state().questtype == QuestType::raid ? "the score battle's map holds no boss"
                                                       : "the stage holds nothing to defeat";
    return {};
}

void StageLoading::startStage() {
    // Both maps are filled entry by entry below, so kinds left from an earlier start would stay
    // mixed in without this.
    v_.state().enemyChara.clear();
    v_.state().dropPar.clear();
    if (!v_.state().stageParams.enemy.empty()) {
        const platform::Json list = platform::parseJsonValue(v_.state().stageParams.enemy);
        if (list.is_object()) {
            for (const auto& [key, entry] : list.items()) {
                if (!entry.is_object()) continue;
                int kind = 0;
                // stoi throws on a key that does not start with a number or is too large for an
                // int. Such an entry is skipped and the rest of the list is still read.
                try {
                    kind = std::stoi(key);
                } catch (...) {
                    continue;
                }
                const std::vector<UnitEntry> one{{numberOf(entry.value("no", platform::Json(0))),
                                                  numberOf(entry.value("lv", platform::Json(1))),
                                                  std::nullopt}};
                auto p = makeParams(v_.rng(), UnitType::enemy, one, 1);
                if (!p) continue;
                // The kind is kept in two forms: as the original text in the unit's index and as a
                // number for the map key.
                p->index = key;
                v_.state().enemyChara[kind] = *p;
                // Stored under the same number as the kind; a kind without par gets no entry at
                // all.
                if (entry.contains("par")) v_.state().dropPar[kind] = numberOf(entry["par"]);
            }
        } else {
            platform::logWarn("battle: the enemy list is not a JSON object");
        }
    }
    // The enemy kinds above are built for a new battle and for a restored one alike; only what
    // follows differs.
    if (!v_.state().breaksData) {
        v_.map().stageSetting();
        // A stage that cannot be read is a broken stage row, never a clear without a fight.
        if (const std::string why = unreadableStage(); !why.empty()) {
            platform::logWarn("battle: area " + std::to_string(v_.state().area) + " stage " +
                              std::to_string(v_.state().stage) + " (" +
                              to_string(v_.state().questtype) + ") cannot be fought: " + why);
            NetworkErrorMessage(v_);
            return;
        }
        const bool scene = !v_.state().stageExtras.adv.empty();
        if (scene) {
            platform::Json steps = platform::parseJsonValue(v_.state().stageExtras.adv);
            // The party is placed only when the scene calls back, so the music starts and the
            // loading display stops before any unit is set. A scene text that cannot be parsed is
            // passed on as an empty list.
            makeADV(v_, steps.is_discarded() ? platform::Json::array() : steps, nullptr, [this] {
                placeParty();
                v_.party().charaStartMove();
            });
        } else if (v_.state().questtype == QuestType::raid) {
            placeParty();
            v_.bossEntry().bossInitFnc();
            // The screen group fades back in 2000 after the boss entry begins. It is tested when
            // the timer fires, not when it is set.
            v_.visit().delay(2000, [this] {
                platform::TweenParams in;
                in.props = {{"alpha", 1}};
                in.time = 200;
                if (v_.ui().screenGroup) v_.visit().to(v_.ui().screenGroup, in);
            });
        } else {
            placeParty();
            v_.party().charaStartMove();
        }
        v_.bgmFunc();
    } else {
        // An interrupted battle skips stageSetting, the check and placeParty here, and leaves the
        // field to the restore.
        v_.suspendRecord().breaksRestore();
    }
    // Comes last, so the loading display stays up while the field is being set or restored.
    v_.gm.nowLoadingGroup().stopFunc();
}

void StageLoading::storyMessage(int n, std::vector<std::string> pages,
                                std::vector<std::string> navi, bool upper) {
    // A guide asked for while another window is open is not shown, then or later.
    if (v_.game.ui.Message) return;
    MessageContent m;
    // pages is empty after this move, so the sizes below are taken from m.souce.
    m.souce = std::move(pages);
    m.navi = std::move(navi);
    // One position is needed for each page, all at the same upper place.
    if (upper) m.position.assign(m.souce.size(), DisplayProps{{"x", 160}, {"y", 100}});
    // Refers to the platform's own object and not to a local, so the arrow callbacks can capture
    // it by reference and run after this function has returned.
    platform::Tweens& tweens = v_.game.platform.tweens();
    const auto pointer = [&](double x, double y,
                             std::function<void(const std::shared_ptr<platform::Image>&)> f) {
        MessageImage img;
        img.name = "image/effect/arrow.png";
        img.props = {{"x", x}, {"y", y}, {"rotation", 180}};
        img.func = std::move(f);
        return img;
    };
    const auto pulse = [&tweens](const std::shared_ptr<platform::Image>& i) {
        repeatMotionB(tweens, i, 200, {{"xScale", 0.6}, {"yScale", 0.6}});
    };
    std::vector<MessageImage> images;
    const double barY = ModeGame::kBarY - kPointerRise;
    // The unit pointed at: the first party unit, 25 points above its centre on the screen.
    double ux = 160, uy = 240;
    // Without a party unit the arrow falls back to the point 160, 240. Otherwise the map's offset
    // turns field into screen height: a unit at y 300 with the map at -100 gives 300 - 100 - 25 =
    // 175.
    if (!v_.state().playerData.empty() && v_.state().playerData.begin()->second) {
        const auto& u = *v_.state().playerData.begin()->second;
        ux = u.x;
        uy = u.y + (v_.layers().mapBaseGroup ? v_.layers().mapBaseGroup->y : 0) - 25;
    }
    // Guides 1 to 3 point at places along the bar and 4 to 6 at the unit. Any other number gets no
    // arrow.
    switch (n) {
        case 1:
            images.push_back(pointer(120, barY, pulse));
            break;
        case 2:
            images.push_back(pointer(200, barY, pulse));
            break;
        case 3:
            images.push_back(pointer(40, barY, pulse));
            images.push_back(pointer(280, barY, pulse));
            break;
        case 4:
            images.push_back(
                pointer(ux, uy, [&tweens, ux](const std::shared_ptr<platform::Image>& i) {
                    // Moves 100 towards the far side of the middle line, so the arrow stays on the
                    // screen: from 120 it goes to 220, from 200 to 100. ux is captured by value
                    // because the callback runs later.
                    repeatMotion(tweens, i, 1000, {{"x", ux < 160 ? ux + 100 : ux - 100}});
                }));
            break;
        case 5:
            images.push_back(
                pointer(ux, uy, [&tweens, uy](const std::shared_ptr<platform::Image>& i) {
                    repeatMotion(tweens, i, 200, {{"y", uy - 10}});
                }));
            break;
        case 6:
            images.push_back(pointer(ux, uy, pulse));
            break;
        default:
            break;
    }
    // The arrows are listed per page, so each page gets the same set; the three pages of guide 6
    // get three copies.
    if (!images.empty()) m.souceImage.assign(m.souce.size(), images);
    makeMessage(v_, std::move(m));
}

// Shows each guide at most once for as long as storyShown keeps its key.
void StageLoading::story(int n) {
    const std::string key = "story" + std::to_string(n);
    if (v_.scratch().storyShown.count(key)) return;
    // Recorded before the window is asked for, so a guide that storyMessage turns down because
    // another window is open still counts as shown.
    v_.scratch().storyShown.insert(key);
    // Each call gives one navi entry per page, two for guide 4 and three for guide 6. Keep the two
    // lists the same length when pages are added.
    switch (n) {
        case 1:
            storyMessage(n, {getText("battle.guide.1")}, {"1"}, false);
            break;
        case 2:
            storyMessage(n, {getText("battle.guide.2")}, {"1"}, false);
            break;
        case 3:
            storyMessage(n, {getText("battle.guide.3")}, {"2"}, false);
            break;
        case 4:
            storyMessage(n, {getText("battle.guide.4.1"), getText("battle.guide.4.2")}, {"1", "3"},
                         true);
            break;
        case 5:
            storyMessage(n, {getText("battle.guide.5")}, {"2"}, true);
            break;
        case 6:
            storyMessage(n,
                         {getText("battle.guide.6.1"), getText("battle.guide.6.2"),
                          getText("battle.guide.6.3")},
                         {"1", "1", "2"}, true);
            break;
        case 7:
            storyMessage(n, {getText("battle.guide.7")}, {"2"}, false);
            break;
        default:
            break;
    }
}

}  // namespace game
