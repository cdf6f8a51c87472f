// Saving the running battle into the player's suspend record, emptying it, and rebuilding the
// field from it on resume.

#include "screens/battle/suspend_resume.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "screens/battle/battle_drawing.h"
#include "screens/battle/field_items.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/status_effects.h"

namespace game {
namespace {

using platform::Json;

constexpr const char* kTable = "breaks";

// Compares the unit itself, not its type, so two bosses side by side are told apart. A cell off
// the grid counts as not the same.
bool sameBoss(const ModeGame& v, int col, int row, const UnitPtr& boss) {
    const MapCell* c = v.cell(col, row);
    return c && c->obj == boss;
}

// A block has neither states nor sp in its entry, and restoreUnit leaves both alone for it. For
// other units the inactive states are written too, with turn 0, and readUnit drops them.
Json cellEntry(const BattleUnit& u) {
    Json e{{"type", u.type}, {"hp", u.hp}, {"dataNo", u.dataNo}, {"index", u.index}};
    if (u.type == UnitType::block) return e;
    Json states = Json::object();
    for (std::size_t i = 0; i < kAbnormalityList.size(); ++i)
        states[std::string(kAbnormalityList[i])] = {{"turn", u.abnormality[i].turn},
                                                    {"plus", u.abnormality[i].plus}};
    e["abnormality"] = states;
    e["sp"] = u.sp;
    return e;
}

// Writes the field as column, then row, both as text keys. For a boss on columns 3 and 4 of rows 5
// and 6, the entry goes under column 3, row 6: from there the cells above, above right and right
// all hold it, while from column 4 the check of column 5 fails.
Json mapEntries(ModeGame& v) {
    Json cols = Json::object();
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= v.rows(); ++row) {
            const UnitPtr& u = v.cell(col, row)->obj;
            if (!u || !u->exists()) continue;
            // A fallen party unit stays in the record so that the resume can put it back as
            // fallen; others without hp are left out.
            if (!u->isParty() && u->hp <= 0) continue;
            // A boss covers four cells and is written once, under its lower-left cell.
            if (u->type == UnitType::boss &&
                !(sameBoss(v, col, row - 1, u) && sameBoss(v, col + 1, row - 1, u) &&
                  sameBoss(v, col + 1, row, u)))
                continue;
            cols[std::to_string(col)][std::to_string(row)] = cellEntry(*u);
        }
    }
    return cols;
}

// Takes the loading display away before the alert goes up. The hold keeps the alert until it is
// answered, and the battle's done callback is not called on this path.
void failedSave(ModeGame& v) {
    v.gm.nowLoadingGroup().stopFunc();
    AlertHold& hold = v.ALERT();
    hold.set(v.alerts().showAlert(getTextData(2), getTextData(3), {getTextData(25)},
                                  [&hold](int) { hold.clear(); }));
}

// The two early returns still call done, because the caller's next step waits for it whether or
// not a record is kept.
void saveRecord(ModeGame& v, std::function<void()> done) {
    if (v.state().questtype == QuestType::raid) {
        if (done) done();
        return;
    }
    if (v.game.state.AID <= 0) {
        // A battle entered without a player (the driver's test entry) has no record to keep.
        platform::logInfo("battle: no player, the suspend save is skipped");
        if (done) done();
        return;
    }
    // The snapshot is built before the request goes out, so what changes on the field while the
    // reply is pending is not part of this save.
    const Json data = suspendData(v);
    // The save builder form-encodes every value, so the JSON texts go as they are; the field
    // keeps its map with its line ends.
    const FieldList values{{"data", data.dump()},
                           {"battleenemy", v.state().enemyUnits.dump()},
                           {"map", mapToRecord(v.state().mapMasterData)}};
    v.game.remote.saveDB(kTable, {{"id", v.game.state.AID}}, values,
                         v.visit().guard([&v, done = std::move(done)](const HttpResult& r) {
                             const ReplyKind kind = classifyReply(r).kind;
                             // Either kind means the row was written. Other replies count as a
                             // failure and stop before done, so the flow does not go on as if the
                             // battle were saved.
                             if (kind != ReplyKind::Insert && kind != ReplyKind::Update) {
                                 platform::logWarn("battle: the suspend save failed");
                                 failedSave(v);
                                 return;
                             }
                             if (done) done();
                         }),
                         false);
}

// Blanks the three fields that saveRecord fills and leaves the row itself in place. The reply
// handler captures nothing and ignores the result, so a failed reset is not reported to the player
// and the reply needs no living screen.
void emptyRecord(ModeGame& v) {
    const FieldList values{{"data", ""}, {"battleenemy", ""}, {"map", ""}};
    v.game.remote.saveDB(
        kTable, {{"id", v.game.state.AID}}, values, [](const HttpResult&) {}, false);
    // Resetting the channel after the fade keeps a second call from fading it again.
    if (v.state().loseSeChannel) {
        v.game.sound.fadeOut(*v.state().loseSeChannel);
        v.state().loseSeChannel.reset();
    }
}

int entryInt(const Json& e, const char* key) {
    return fieldInt(e, key);
}

// Accepts a number or a number written as text, so 0.2 and "0.2" read alike. Missing keys, other
// types and text that does not start with a number read as 0.
double entryNumber(const Json& e, const char* key) {
    const auto it = e.find(key);
    if (it == e.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// Tells whether a unit can be placed with its lower-left cell at col and row. The first entry of
// body is that cell, so a common unit tests it alone and a boss tests all four; at column 3, row 6
// those are columns 3 and 4 of rows 6 and 5. A cell off the grid counts as taken.
bool bodyFree(ModeGame& v, int col, int row, bool boss) {
    const CellPos body[] = {{col, row}, {col + 1, row}, {col, row - 1}, {col + 1, row - 1}};
    for (std::size_t i = 0; i < (boss ? 4u : 1u); ++i) {
        const CellPos& p = body[i];
        const MapCell* c = v.cell(p);
        if (!c || c->obj) return false;
    }
    return true;
}

// Reads one cell entry without touching the field. The entry must be a JSON object, since value()
// throws on other types; readSuspendRecord checks this before the call.
SuspendedUnit readUnit(int col, int row, const Json& e) {
    SuspendedUnit u;
    u.col = col;
    u.row = row;
    u.type = fieldText(e, "type");
    u.dataNo = entryInt(e, "dataNo");
    u.index = entryInt(e, "index");
    const Json states = e.value("abnormality", Json::object());
    // Walking the name list rather than the saved keys gives a fixed order and passes over names
    // the game does not know. States with no turns left are dropped here, as setAbnormality would
    // refuse them.
    for (std::size_t i = 0; i < kAbnormalityList.size(); ++i) {
        const std::string name(kAbnormalityList[i]);
        if (!states.is_object() || !states.contains(name) || !states[name].is_object()) continue;
        const int turns = entryInt(states[name], "turn");
        if (turns > 0) u.abnormality.push_back({name, turns, entryNumber(states[name], "plus")});
    }
    u.hp = entryNumber(e, "hp");
    u.sp = entryNumber(e, "sp");
    return u;
}

// Builds one saved unit through the builder for its type, then lays the saved values over what the
// builder gave. An entry that cannot be placed or has an unknown type is logged and skipped, so
// one bad entry does not stop the rest of the resume.
void restoreUnit(ModeGame& v, const SuspendedUnit& e) {
    const std::string& text = e.type;
    const std::optional<UnitType> type = parseUnitType(text);
    const int col = e.col, row = e.row;
    const int dataNo = e.dataNo;
    const int index = e.index;
    // An unknown type is an empty optional here and compares unequal to boss, so it is tested as a
    // single cell and gets its own warning further down.
    if (!bodyFree(v, col, row, type == UnitType::boss)) {
        platform::logWarn("battle resume: a saved " + text + " at column " + std::to_string(col) +
                          ", row " + std::to_string(row) + " is off the grid or on a taken cell");
        return;
    }
    UnitPtr u;
    if (type == UnitType::player) {
        u = v.units().playerCharaSet(dataNo, col, row);
    } else if (type == UnitType::enemy) {
        u = v.units().enemyCharaSet(dataNo, col, row, index);
    } else if (type == UnitType::boss) {
        u = v.units().bossCharaSet(dataNo, col, row, index);
    } else if (type == UnitType::block) {
        u = v.units().blockCharaSet(col, row, index);
    } else {
        platform::logWarn("battle resume: a cell entry of unknown type \"" + text + "\"");
    }
    if (!u) return;
    if (type != UnitType::block) {
        // Emptied slots let the overwrite rules take each saved state whatever its strength or
        // length. Going through setAbnormality also draws the icons; a unit's guard skill still
        // applies.
        u->abnormality = {};
        for (const SuspendedUnit::State& state : e.abnormality)
            v.states().setAbnormality(state.name, u, state.turns, state.plus);
    }
    // Set after the builder, so the saved hp replaces the one the unit was built with. The gauge
    // has to be redrawn from it, where the unit has one.
    u->hp = e.hp;
    if (u->hpGauge.fill) updateGauge(u->hp, u->maxhp, u->hpGauge);
    // Runs the fall again for a party unit saved without hp, now that its states and hp are in
    // place.
    if (u->isParty() && u->hp <= 0) v.deaths().playerDeadFunc(u);
    if (type != UnitType::block) {
        u->sp = e.sp;
        // Without the test of spMax, a unit that has no sp to fill would pass as full, since 0 >=
        // 0.
        if (u->spMax > 0 && u->sp >= u->spMax) v.deaths().spAuraFunc(u);
    }
}

}  // namespace

// Turns each line end into the letter n, so a map of the lines "ab" and "cd" is kept as "abncd".
// The way back turns each n into a line end, so the map text must not use that letter for anything
// else.
std::string mapToRecord(const std::string& map) {
    std::string out = map;
    std::replace(out.begin(), out.end(), '\n', 'n');
    return out;
}

std::string mapFromRecord(const std::string& text) {
    std::string out = text;
    std::replace(out.begin(), out.end(), 'n', '\n');
    return out;
}

// Collects the running battle under the keys that readSuspendRecord looks up; a key renamed on one
// side alone would read back as its start value. Units, gold and items are taken from what still
// exists on the field, and the positions are written as cells, not as pixels.
Json suspendData(ModeGame& v) {
    Json d = Json::object();
    d["turn"] = v.state().turn;
    d["gold"] = v.state().gold;
    d["bottomLine"] = v.state().bottomLine;
    d["enemyDataIndex"] = v.state().enemyDataIndex;
    d["blockDataIndex"] = v.state().blockDataIndex;
    d["enemyQty"] = v.state().enemyQty;
    d["enemyMax"] = v.state().enemyMax;
    d["enemyBuster"] = v.state().enemyBuster;
    d["deadCount"] = v.state().deadCount;
    d["getPiece"] = v.state().getPiece;
    d["enemyKillListIndex"] = v.state().enemyKillListIndex;
    d["getUnit"] = v.state().getUnit;
    // JSON object keys are text, so the kill numbers are written as strings and parsed back with
    // stoi on reading.
    Json kills = Json::object();
    for (const auto& [n, k] : v.state().enemyKillList)
        kills[std::to_string(n)] = {{"x", k.x}, {"y", k.y}, {"dataNo", k.dataNo}};
    d["enemyKillList"] = kills;
    d["area"] = v.state().area;
    d["stage"] = v.state().stage;
    d["questtype"] = v.state().questtype;
    if (v.state().helper && v.state().helper->is_object()) {
        v.state().helper->erase("party");
        d["helper"] = *v.state().helper;
    }
    d["mapData"] = mapEntries(v);
    Json gold = Json::array();
    for (const auto& [n, pile] : v.state().goldData) {
        if (!pile || !pile->obj || !pile->obj->exists()) continue;
        // The cell comes from where the pile is drawn at this moment, because a pile's record is
        // not asked for a cell of its own.
        const CellPos at = v.posXY(pile->obj->x, pile->obj->y);
        gold.push_back({{"type", "gold"}, {"x", at.col}, {"y", at.row}, {"qty", pile->qty}});
    }
    d["goldData"] = gold;
    Json items = Json::array();
    for (const auto& [n, item] : v.state().itemData) {
        if (!item || !item->obj || !item->obj->exists()) continue;
        const CellPos at = v.posXY(item->obj->x, item->obj->y);
        items.push_back({{"type", item->type},
                         {"x", at.col},
                         {"y", at.row},
                         {"setType", to_string(item->setType)},
                         {"turn", item->turn},
                         {"power", item->power}});
    }
    d["itemData"] = items;
    return d;
}

// Turns the saved JSON into plain values without needing a screen. The two data indexes and the
// kill list index start at 1 when they are missing, the counters at 0. bottomLine and getPiece
// stay empty instead, which lets restoreSuspended tell a missing value from a saved 0 and keep
// what the stage set.
SuspendedBattle readSuspendRecord(const Json& data) {
    const Json d = data.is_object() ? data : Json::object();
    SuspendedBattle r;
    if (d.contains("bottomLine")) r.bottomLine = entryInt(d, "bottomLine");
    r.turn = entryInt(d, "turn");
    r.gold = entryInt(d, "gold");
    if (d.contains("getUnit") && d["getUnit"].is_array())
        for (const Json& n : d["getUnit"]) r.getUnit.push_back(numberOf(n));
    r.enemyDataIndex = fieldInt(d, "enemyDataIndex", 1);
    r.blockDataIndex = fieldInt(d, "blockDataIndex", 1);
    r.enemyQty = entryInt(d, "enemyQty");
    r.enemyMax = entryInt(d, "enemyMax");
    r.enemyBuster = entryInt(d, "enemyBuster");
    r.deadCount = entryInt(d, "deadCount");
    if (d.contains("enemyKillList") && d["enemyKillList"].is_object()) {
        for (const auto& [key, k] : d["enemyKillList"].items()) {
            // A key that is not a number makes stoi throw; the catch sits inside the loop, so that
            // entry alone is lost.
            try {
                r.enemyKillList[std::stoi(key)] = {entryInt(k, "x"), entryInt(k, "y"),
                                                   entryInt(k, "dataNo")};
            } catch (...) {
                platform::logWarn("battle resume: a kill entry without a number");
            }
        }
    }
    r.enemyKillListIndex = fieldInt(d, "enemyKillListIndex", 1);
    if (d.contains("getPiece")) r.getPiece = entryInt(d, "getPiece");
    if (d.contains("mapData") && d["mapData"].is_object()) {
        for (const auto& [colKey, column] : d["mapData"].items()) {
            if (!column.is_object()) continue;
            for (const auto& [rowKey, e] : column.items()) {
                int col = 0, row = 0;
                // Both keys must parse before the unit is read. A bad column key is met once for
                // each row under it, and each of those entries is logged and skipped.
                try {
                    col = std::stoi(colKey);
                    row = std::stoi(rowKey);
                } catch (...) {
                    platform::logWarn("battle resume: a cell entry without a cell number");
                    continue;
                }
                if (e.is_object()) r.units.push_back(readUnit(col, row, e));
            }
        }
    }
    // A gold pile being collected at the save was worth nothing.
    if (d.contains("goldData") && d["goldData"].is_array()) {
        for (const Json& g : d["goldData"]) {
            const int qty = entryInt(g, "qty");
            if (qty > 0) r.goldData.push_back({{entryInt(g, "x"), entryInt(g, "y")}, qty});
        }
    }
    // The side stays as text here; restoreSuspended converts it with itemSide when the item is
    // laid.
    if (d.contains("itemData") && d["itemData"].is_array()) {
        for (const Json& it : d["itemData"])
            r.itemData.push_back({fieldText(it, "type"),
                                  fieldText(it, "setType"),
                                  {entryInt(it, "x"), entryInt(it, "y")},
                                  entryInt(it, "turn"),
                                  entryNumber(it, "power")});
    }
    return r;
}

// Rebuilds the field in a fixed order: map text, stage, window, counters, units, gold and items,
// and the turn change last, so that the input phase opens on a complete field.
void restoreSuspended(ModeGame& v) {
    // The saved map wins over the stage's own text: a random map comes back as drawn.
    if (v.state().breaksMap) v.state().stageParams.map = mapFromRecord(*v.state().breaksMap);
    // Has to come before the record is applied: it sets up the stage with values of its own, which
    // would otherwise overwrite the saved ones.
    v.map().stageSetting();
    // With no saved data an empty object is read, and the battle gets the start values of
    // SuspendedBattle.
    const SuspendedBattle d =
        readSuspendRecord(v.state().breaksData ? *v.state().breaksData : Json::object());
    // The window.
    if (d.bottomLine) v.state().bottomLine = *d.bottomLine;
    // The loaded line has to follow the restored window. It is set even when the record has no
    // bottomLine, and then takes the line the stage gave.
    v.state().loadedLine = v.state().bottomLine;
    if (v.layers().mapBaseGroup) v.layers().mapBaseGroup->y = mapScrollY(v.state().bottomLine);
    // The counters replace what the map gave.
    v.state().turn = d.turn;
    v.state().gold = d.gold;
    v.state().getUnit = d.getUnit;
    v.state().enemyDataIndex = d.enemyDataIndex;
    v.state().blockDataIndex = d.blockDataIndex;
    v.state().enemyQty = d.enemyQty;
    v.state().enemyMax = d.enemyMax;
    v.state().enemyBuster = d.enemyBuster;
    v.state().deadCount = d.deadCount;
    v.state().enemyKillList = d.enemyKillList;
    v.state().enemyKillListIndex = d.enemyKillListIndex;
    // A record without this value leaves the one already in the state, where a plain 0 would wipe
    // it.
    if (d.getPiece) v.state().getPiece = *d.getPiece;
    // The units, through their builders.
    for (const SuspendedUnit& e : d.units) restoreUnit(v, e);
    for (const SuspendedGold& g : d.goldData) v.items().makeDropGold(g.at.col, g.at.row, g.qty);
    // Items; the input phase that follows counts their lifetime down once.
    for (const SuspendedItem& it : d.itemData) {
        // Only the anchor is checked, for being on the grid; the item is then laid at that cell's
        // own pixel position.
        const MapCell* c = v.cell(it.at);
        if (!c) {
            platform::logWarn("battle resume: a saved item off the grid");
            continue;
        }
        // An item saved with 3 turns goes in with 4 and is back at 3 after that count. Values of 0
        // or below are not lifetimes to count, so they pass unchanged.
        v.items().setItem(it.type, itemSide(it.setType), c->x, c->y,
                          it.turn > 0 ? it.turn + 1 : it.turn, it.power);
    }
    // Music and counters.
    v.bgmFunc();
    if (v.ui().screenGroup) v.visit().to(v.ui().screenGroup, tween({{"alpha", 1}}, 200));
    // This input phase was saved already.
    if (v.state().turn > 0 && v.state().turn % 5 == 0) v.state().breaksFlag = true;
    // The phase is written directly here, without a turn change, so that changeTurn then moves
    // from event to stay and opens the input phase.
    v.state().phase = BattlePhase::event;
    v.turns().changeTurn(BattlePhase::stay);
}

namespace {

// Forwards the part's calls to the functions above and keeps nothing but a reference to the
// screen, which must outlive it.
class StandardSuspendRecord final : public SuspendRecord {
  public:
    explicit StandardSuspendRecord(ModeGame& screen) : v_(screen) {}
    void breaksFunc(std::function<void()> done) override { saveRecord(v_, std::move(done)); }
    void breaksReset() override { emptyRecord(v_); }
    void breaksRestore() override { restoreSuspended(v_); }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<SuspendRecord> makeSuspendRecord(ModeGame& screen) {
    return std::make_unique<StandardSuspendRecord>(screen);
}

}  // namespace game
