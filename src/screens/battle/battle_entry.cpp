/*
 * Builds a battle from a JSON fixture, dumps the running battle as JSON, and lets one unit strike
 * another on request. enterBattle writes the player's records straight into the game's play state
 * and only then asks the scene manager for the battle screen, which is given the post. battleState
 * reads that screen without changing it, while battleStrike passes a strike to the screen's own
 * damage entries. Problems with the input come back as false with a reason in why, not as
 * exceptions thrown here.
 */
#include "screens/battle/battle_entry.h"

#include <map>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "screens/battle/field_items.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

using platform::Json;

// A missing key and a value that is not a number both give the fallback, so "lv": "5" written as a
// string reads as the default. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
long long wholeOf(const Json& j, const char* key, long long fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j.at(key);
    if (v.is_number()) return static_cast<long long>(v.get<double>());
    return fallback;
}

}  // namespace

// The checks on the post, the player and the size of the unit list come before the reset, so a
// fixture refused there leaves the play state as it was. A bad unit entry or an unregistered
// screen is found later, and false then comes back with the play state already replaced.
bool enterBattle(Game& game, const Json& fixture, std::string& why) {
    if (!fixture.is_object() || !fixture.contains("post") || !fixture.at("post").is_object()) {
        why = "a battle fixture is an object with \"post\" (an object) and \"player\"";
        return false;
    }
    // A fixture without "player" goes on with an empty object and gets the defaults below: level
    // 1, no gold, an empty party. An explicit null is kept as null and refused by the next test.
    const Json player = fixture.value("player", Json::object());
    if (!player.is_object()) {
        why = "\"player\" must be an object";
        return false;
    }
    // The limit of five matches the party slots 1 to 5 that the loop below fills by position.
    const Json units = player.value("units", Json::array());
    if (!units.is_array() || units.size() > 5) {
        why = "\"units\" is a list of at most five {\"no\", \"lv\"} (null: an empty slot)";
        return false;
    }
    PlayState& st = game.state;
    // The server map is the title's; a fixture may name its own.
    auto appMasters = st.APPMASTERS;
    // Replacing the whole state keeps units, stage rows or scores of an earlier battle from
    // leaking into this one. APPMASTERS has to be copied out beforehand, because this assignment
    // empties it too.
    st = PlayState{};
    st.APPMASTERS = appMasters;
    if (player.contains("server") && player.at("server").is_object()) {
        // The title may not have loaded a record yet, and the server map needs one to be written
        // into.
        if (!st.APPMASTERS) st.APPMASTERS = AppMasterRecord{};
        std::map<std::string, std::string> map;
        for (const auto& [table, server] : player.at("server").items())
            if (server.is_string()) map[table] = server.get<std::string>();
        // The fixture's map replaces the title's as a whole and is not merged with it: a table the
        // fixture leaves out has no entry afterwards. Values that are not strings were dropped in
        // the loop.
        st.APPMASTERS->server = map;
    }
    // Without an account of its own the battle keeps no suspend record.
    st.AID = wholeOf(player, "aid", 0);
    // The master, player and arena records share one id, the decimal text of AID, and each unit
    // carries the same account number in mid. A change to one has to reach the others.
    MasterRecord master;
    master.id = std::to_string(st.AID);
    master.name = player.contains("name") && player.at("name").is_string()
                      ? player.at("name").get<std::string>()
                      : "player";
    master.lv = wholeOf(player, "lv", 1);
    master.class_ = wholeOf(player, "class", 1);
    // Matches the single party put into PARTY below.
    master.partyno = 1;
    st.MASTERS = master;
    PlayerRecord pr;
    pr.id = master.id;
    pr.gold = wholeOf(player, "gold", 0);
    pr.diamond = wholeOf(player, "diamond", 0);
    st.PLAYERS = pr;
    ArenaRecord arena;
    arena.id = master.id;
    st.BATTLES = arena;
    PartySlots slots;
    // A unit's number is its place in the list plus one, so gaps survive: for [{"no": 7}, null,
    // {"no": 9}] the units are stored as "1" and "3", slots 1 and 3 name them, and slot 2 is left
    // unset.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Json& u = units[i];
        if (u.is_null()) continue;  // the slot stays empty
        if (!u.is_object()) {
            why = "each unit is {\"no\", \"lv\"} or null";
            return false;
        }
        UnitRecord r;
        r.index = static_cast<long long>(i) + 1;
        r.id = r.index;
        r.mid = st.AID;
        // An empty object is a valid unit: number 1 at level 1.
        r.no = wholeOf(u, "no", 1);
        r.lv = wholeOf(u, "lv", 1);
        st.UNITS[std::to_string(r.index)] = r;
        // The slot holds the same text that keys UNITS, which is how a party slot leads to its
        // unit.
        slots.setSlot(static_cast<int>(i) + 1, std::to_string(r.index));
    }
    st.PARTY = PartyList({slots});
    if (player.contains("area") && player.at("area").is_object()) {
        // An area row keeps its fields in the JSON text of `data`.
        const Json row = {{"id", std::to_string(wholeOf(fixture.at("post"), "area", 1))},
                          {"data", player.at("area").dump()}};
        // The row's id comes from the post's "area" (1 when absent), so the area record given
        // under the player is filed under the area that the post asks for.
        st.STAGE_MASTERS = stageMastersFromRows(Json::array({row}));
    }
    // The score battle's own row, as its screen would have loaded it.
    if (player.contains("raids")) st.RAIDS = parseRow<RaidScoreRecord>(player.at("raids"));
    // Works on a copy, since the fixture is const. The player's gauge and field are passed on
    // unchecked, and they win over a startGauge or startField already in the post.
    Json post = fixture.at("post");
    if (player.contains("gauge")) post["startGauge"] = player.at("gauge");
    if (player.contains("field")) post["startField"] = player.at("field");
    // Comes last so that the records are complete before the screen is asked for.
    if (!game.gm().requestView(views::mode_game, post)) {
        why = "mode_game is not registered";
        return false;
    }
    return true;
}

// The cells are walked column by column, and an entry is written per occupied cell, not per unit:
// a unit that holds several cells appears once for each, with the same type and index.
Json battleState(const ModeGame& v) {
    Json cells = Json::array();
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= v.rows(); ++row) {
            const MapCell* c = v.cell(col, row);
            if (!c || !c->obj) continue;
            const BattleUnit& u = *c->obj;
            Json states = Json::object();
            // Names and values are paired by position, so kAbnormalityList and the unit's
            // abnormality array must keep the same order. Each state becomes a pair [turn, plus].
            for (std::size_t i = 0; i < kAbnormalityList.size(); ++i)
                states[std::string(kAbnormalityList[i])] = {u.abnormality[i].turn,
                                                            u.abnormality[i].plus};
            // A unit without this entry gives a null pointer, which is dumped as 0 turns.
            const Abnormality* support = u.abnormalityOf("AttackSupport");
            // The attack range as (dx, dy) offsets from the unit's cell, dy down the map.
            Json range = Json::array();
            // With dy in the outer loop the offsets come out row by row from the top, which keeps
            // the order stable between dumps.
            for (int dy = RangeCells::kMinY; dy <= RangeCells::kMaxY; ++dy)
                for (int dx = RangeCells::kMinX; dx <= RangeCells::kMaxX; ++dx)
                    if (u.range.at(dx, dy)) range.push_back({dx, dy});
            cells.push_back({{"col", col},
                             {"row", row},
                             {"type", u.type},
                             {"index", u.index},
                             {"dataNo", u.dataNo},
                             {"no", u.no},
                             {"lv", u.lv},
                             {"hp", u.hp},
                             {"maxhp", u.maxhp},
                             {"attack", u.attack},
                             {"speed", u.speed},
                             {"sp", u.sp},
                             {"x", u.x},
                             {"y", u.y},
                             {"states", states},
                             {"attackSupport", support ? support->turn : 0},
                             {"range", range}});
        }
    }
    Json gold = Json::array();
    // A pile without a display object is left out, because its position is read from that object.
    // Field items below carry their own px and py, so they are listed even without one, with
    // "shown" false.
    for (const auto& [i, g] : v.state().goldData)
        if (g && g->obj)
            gold.push_back({{"index", i},
                            {"x", g->obj->x},
                            {"y", g->obj->y},
                            {"gold", g->qty},
                            {"shown", g->obj->exists()}});
    Json items = Json::array();
    for (const auto& [i, it] : v.state().itemData)
        if (it)
            items.push_back({{"index", i},
                             {"type", it->type},
                             {"setType", to_string(it->setType)},
                             {"turn", it->turn},
                             {"power", it->power},
                             {"px", it->px},
                             {"py", it->py},
                             {"shown", it->obj && it->obj->exists()}});
    Json kills = Json::object();
    // JSON object keys are text, hence the conversion of the index.
    for (const auto& [i, k] : v.state().enemyKillList)
        kills[std::to_string(i)] = {{"x", k.x}, {"y", k.y}, {"dataNo", k.dataNo}};
    // Groups are tested before they are read, so a missing one gives 0, or false for popOpen, and
    // cannot be told from a group standing at 0. The held unit, held item and selection are null
    // when there is none.
    return {{"phase", to_string(v.state().phase)},
            {"turn", v.state().turn},
            {"bottomLine", v.state().bottomLine},
            {"rows", v.rows()},
            {"mapY", v.layers().mapBaseGroup ? v.layers().mapBaseGroup->y : 0.0},
            {"questtype", v.state().questtype},
            {"counters",
             {{"enemyQty", v.state().enemyQty},
              {"enemyMax", v.state().enemyMax},
              {"enemyBuster", v.state().enemyBuster},
              {"deadCount", v.state().deadCount},
              {"getPiece", v.state().getPiece},
              {"gold", v.state().gold},
              {"getUnit", v.state().getUnit},
              {"turnShown", v.scratch().turnTmp},
              {"goldShown", v.scratch().goldTmp}}},
            {"held", v.state().touchChara ? Json(v.state().touchChara->index) : Json(nullptr)},
            {"heldItem", v.state().touchItem ? Json(v.state().touchItem->type) : Json(nullptr)},
            {"selected", v.state().selectObj ? Json({{"type", v.state().selectObj->type},
                                                     {"index", v.state().selectObj->index}})
                                             : Json(nullptr)},
            {"cells", cells},
            {"gold", gold},
            {"items", items},
            {"kills", kills},
            {"barY", v.ui().bottomButtonGroup ? v.ui().bottomButtonGroup->y : 0.0},
            {"barAlpha", v.ui().bottomButtonGroup ? v.ui().bottomButtonGroup->alpha : 0.0},
            {"popOpen", v.ui().popGroup ? !v.ui().popGroup->children().empty() : false}};
}

// A cell outside the grid and an empty cell get the same refusal. True means that the strike was
// handed over, not that it hit.
bool battleStrike(ModeGame& view, CellPos from, CellPos to, std::optional<double> power,
                  std::string& why) {
    const MapCell* a = view.cell(from);
    const MapCell* t = view.cell(to);
    if (!a || !a->obj || !t || !t->obj) {
        why = "both cells must hold a unit";
        return false;
    }
    // Tests whether a power was given, not its value, so a power of 0 is still used as an explicit
    // strength.
    if (power) {
        // The target goes first here, while damageSendFunc below takes the attacker first;
        // swapping the two would turn the strike around. An explicit power still travels with the
        // attacker's own atb.
        view.damageFunc(t->obj, a->obj, *power, a->obj->atb, "avoid");
    } else {
        view.damageSendFunc(a->obj, t->obj, "avoid");
    }
    return true;
}

}  // namespace game
