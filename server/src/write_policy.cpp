#include "write_policy.h"

#include <strings.h>

#include <algorithm>

namespace tableserver {

namespace {

constexpr std::string_view kScoreColumns = "id,win,score,gift,next,nextLv";
constexpr TableRule kScoreTable{"(score table)", "*", "", "", NewRows::None};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::vector<std::string_view> split(std::string_view list, char by) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (!list.empty() && pos <= list.size()) {
        size_t end = list.find(by, pos);
        if (end == std::string_view::npos) end = list.size();
        out.push_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

}  // namespace

bool hasScoreColumns(const TableInfo& table) {
    auto wanted = split(kScoreColumns, ',');
    if (table.columns.size() != wanted.size()) return false;
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](std::string_view c) { return table.find(c) != nullptr; });
}

bool isScoreTable(const TableInfo& table) {
    return table.namedByEvent && hasScoreColumns(table);
}

std::string_view replayKey(std::string_view table) {
    return sameName(table, "products") ? "pid" : "";
}

const std::vector<TableRule>& clientTables() {
    // table, reads, save keys, written columns, new rows.
    static const std::vector<TableRule> rules = {
        // Master tables: read only.
        {"appMasters", "*", "", "", NewRows::None},
        {"iap", "*", "", "", NewRows::None},
        {"battleMasters", "*", "", "", NewRows::None},
        {"gachaMasters", "*", "", "", NewRows::None},
        {"pieceMasters", "*", "", "", NewRows::None},
        {"raidMasters", "*", "", "", NewRows::None},
        {"stageMasters", "*", "", "", NewRows::None},
        {"stageMastersTest", "*", "", "", NewRows::None},
        {"stageDatas", "*", "", "", NewRows::None},
        {"stageDatasTest", "*", "", "", NewRows::None},
        {"loadfiles", "*", "", "", NewRows::None},
        // Serial codes: looked up by the typed code; a claim writes its user.
        {"codes", "code", "id", "user,modified", NewRows::None},
        // Accounts: made with an empty id; the password set by the device
        // (key id and oudid); the rebinding with a proof has rules of its own.
        {"ids", "oudid", "id,oudid", "oudid,pass", NewRows::Fresh},
        // Rows numbered by the account.
        {"masters", "*", "id", "name,lv,partyno,leaderno,leaderlv,class,modified",
         NewRows::Account},
        {"players", "*", "id",
         "power,timebase,exp,gold,diamond,unit,unitindex,pt,login,logincount,piece,piecetotal,"
         "device,review,ui,country,ver",
         NewRows::Account},
        {"battles", "*", "id", "id,win,winpt,total,battleid,affirmation,interval",
         NewRows::Account},
        // Other players' battles leave rewards in these rows; the player's reset is keyed by
        // the values it read, so that it matches nothing once a battle has added more.
        {"alerts", "*", "id|id,helppoint,battle,battleid", "helppoint,battle,battleid",
         NewRows::Account},
        {"breaks", "*", "id", "data,battleenemy,map", NewRows::Account},
        {"parties", "*", "id", "data1,data2,data3", NewRows::None},
        {"codeUses", "*", "id", "id,data", NewRows::None},
        {"units", "*", "", "", NewRows::None},
        {"quests", "mid", "", "mid,area", NewRows::Fresh},
        // Friend rows name both players; mails go to another player.
        {"friends", "*", "id", "ida,idb,case,send", NewRows::Fresh},
        // A client's mail goes to one player from one player: never to every
        // player (-1) nor from the operator (0 or below).
        {"mails", "", "", "mid,writer,data,open,created", NewRows::Fresh, "mid,writer"},
        {"newsOpen", "*", "mid,mailsid", "mid,mailsid,flag", NewRows::Fresh},
        // Written and never read by the game.
        {"logs", "", "", "mid,qty,after,case,created", NewRows::Fresh},
        {"gachaLogs", "", "", "mid,case,data,created", NewRows::Fresh},
        {"products", "", "", "mid,pid,inappid,case,data,sig,created", NewRows::Fresh},
    };
    return rules;
}

WritePolicy::WritePolicy(const std::vector<TableRule>& rules) : rules_(rules) {}

const TableRule* WritePolicy::find(const TableInfo& table) const {
    for (const auto& r : rules_) {
        if (r.table == table.name) return &r;
    }
    return isScoreTable(table) ? &kScoreTable : nullptr;
}

bool WritePolicy::listed(std::string_view list, std::string_view name) {
    auto items = split(list, ',');
    return std::any_of(items.begin(), items.end(),
                       [&](std::string_view i) { return sameName(i, name); });
}

std::vector<std::string_view> WritePolicy::columnsOf(std::string_view list) {
    return split(list, ',');
}

bool WritePolicy::namesPlayers(const TableRule& rule, std::string_view column,
                               std::string_view value) {
    if (!listed(rule.players, column)) return true;
    if (value.empty() || value.size() > 18 || value.front() == '0') return false;
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool WritePolicy::keySetAllowed(const TableRule& rule, const std::vector<std::string>& columns) {
    for (std::string_view set : split(rule.keys, '|')) {
        auto wanted = split(set, ',');
        if (wanted.size() != columns.size()) continue;
        if (std::all_of(columns.begin(), columns.end(),
                        [&](const std::string& c) { return listed(set, c); })) {
            return true;
        }
    }
    return false;
}

bool WritePolicy::pins(const std::string& shape, std::string_view column) {
    if (shape.find("OR(") != std::string::npos) return false;
    const std::string name = "`" + std::string(column) + "`";
    for (const std::string& term : {name + " LIKE S", name + "=S", name + "=N"}) {
        if (shape == term) return true;
        if (shape.rfind("AND(", 0) != 0) continue;
        for (size_t at = shape.find(term); at != std::string::npos; at = shape.find(term, at + 1)) {
            const char before = shape[at - 1], after = shape[at + term.size()];
            if ((before == '(' || before == ',') && (after == ',' || after == ')')) return true;
        }
    }
    return false;
}

}  // namespace tableserver
