#include "write_policy.h"

#include <strings.h>

#include <algorithm>

namespace tableserver {

namespace {

constexpr std::string_view kScoreColumns = "id,win,score,gift,next,nextLv";
// Written by the SQL endpoint only; read by the player's number.
constexpr TableRule kScoreTable{kScoreTableRule, "", "", NewRows::None};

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
    // table, save keys, written columns, new rows, player columns, owner, private.
    static const std::vector<TableRule> rules = {
        // Master tables: read only.
        {"appMasters", "", "", NewRows::None},
        {"battleMasters", "", "", NewRows::None},
        {"gachaMasters", "", "", NewRows::None},
        {"pieceMasters", "", "", NewRows::None},
        {"raidMasters", "", "", NewRows::None},
        {"stageMasters", "", "", NewRows::None},
        {"stageMastersTest", "", "", NewRows::None},
        {"stageDatas", "", "", NewRows::None},
        {"stageDatasTest", "", "", NewRows::None},
        // Serial codes: looked up by the typed code; a claim names the code
        // by its row and its text and writes the claimer, who is the caller.
        {"codes", "id,code", "user,modified", NewRows::None, "", "user"},
        // Accounts: made with an empty id; the password set by the device
        // (key id and oudid); the rebinding with a proof has rules of its own.
        {"ids", "id,oudid", "oudid,pass", NewRows::Fresh, "", "", true},
        // Rows numbered by the account.
        {"masters", "id", "name,lv,partyno,leaderno,leaderlv,class,modified", NewRows::Account, "",
         "id"},
        {"players", "id",
         "power,timebase,exp,gold,diamond,unit,unitindex,pt,login,logincount,piece,piecetotal,"
         "device,review,ui,country,ver",
         NewRows::Account, "", "id"},
        {"battles", "id", "id,win,winpt,total,battleid,affirmation,interval", NewRows::Account, "",
         "id"},
        // Other players' battles leave rewards in these rows; the player's reset is keyed by
        // the values it read, so that it matches nothing once a battle has added more.
        {"alerts", "id|id,helppoint,battle,battleid", "helppoint,battle,battleid", NewRows::Account,
         "", "id"},
        {"breaks", "id", "data,battleenemy,map", NewRows::Account, "", "id", true},
        {"parties", "id", "data1,data2,data3", NewRows::None, "", "id"},
        {"codeUses", "id", "id,data", NewRows::None, "", "id"},
        {"units", "", "", NewRows::None, "", "mid"},
        {"quests", "", "mid,area", NewRows::Fresh, "", "mid"},
        // Friend rows name both players, the caller one of them.
        {"friends", "id", "ida,idb,case,send", NewRows::Fresh, "", "ida,idb"},
        // A client's mail goes to one player from the caller: never to every
        // player (-1) nor from the operator (0 or below).
        {"mails", "", "mid,writer,data,open,created", NewRows::Fresh, "mid,writer", "writer"},
        {"newsOpen", "mid,mailsid", "mid,mailsid,flag", NewRows::Fresh, "", "mid"},
        // Written and never read by the game.
        {"logs", "", "mid,qty,after,case,created", NewRows::Fresh, "", "mid"},
        {"gachaLogs", "", "mid,case,data,created", NewRows::Fresh, "", "mid"},
        {"products", "", "mid,pid,inappid,case,data,sig,created", NewRows::Fresh, "", "mid"},
    };
    return rules;
}

const std::vector<LoadForm>& clientLoads() {
    // A text value the game's condition builder writes as LIKE, digits as "=": a typed name or
    // code may be either.
    static const std::vector<LoadForm> loads = {
        {"appMasters", "first", "`id`=N"},
        {"battleMasters", "first", "`id`=N"},
        {"gachaMasters", "all", "`flag`=N"},
        {"pieceMasters", "first", "`id`=N"},
        {"raidMasters", "first", "`id`=N"},
        {"stageMasters", "first", "`id`=N"},
        {"stageMastersTest", "first", "`id`=N"},
        {"stageDatas", "first", "AND(`area`=N,`stage`=N)"},
        {"stageDatasTest", "first", "AND(`area`=N,`stage`=N)"},
        // The typed code; a claim's check adds the row.
        {"codes", "first", "`code` LIKE S"},
        {"codes", "first", "`code`=N"},
        {"codes", "first", "AND(`code` LIKE S,`id`=N)"},
        {"codes", "first", "AND(`code`=N,`id`=N)"},
        {"codeUses", "first", "`id`=N"},
        // The device's account, and its row with the password.
        {"ids", "first", "`oudid` LIKE S"},
        {"ids", "first", "AND(`id`=N,`oudid` LIKE S)"},
        // A profile by number or typed name; the friends' profiles by a list of numbers, and
        // with no friends no condition and no row.
        {"masters", "first", "`id`=N"},
        {"masters", "first", "`name` LIKE S"},
        {"masters", "first", "`name`=N"},
        {"masters", "all", "`id`=N", "`id` DESC"},
        {"masters", "all", "", "`id` DESC"},
        {"players", "first", "`id`=N"},
        {"battles", "first", "`id`=N"},
        {"alerts", "first", "`id`=N"},
        {"breaks", "first", "`id`=N"},
        {"parties", "first", "`id`=N"},
        // The checks of the paid chains: a unit by its serial, an area's stars.
        {"units", "first", "AND(`index`=N,`mid`=N)"},
        {"quests", "first", "AND(`area`=N,`mid`=N)"},
        // A pair's row, and how many requests wait for a player.
        {"friends", "first", "AND(`ida`=N,`idb`=N)"},
        {"friends", "count", "AND(OR(`ida`=N,`idb`=N),`case`=N,`send`<>N)"},
        {"newsOpen", "first", "AND(`mailsid`=N,`mid`=N)"},
        {"newsOpen", "all", "`mid`=N", "`id` DESC"},
        {kScoreTableRule, "first", "`id`=N"},
    };
    return loads;
}

std::optional<size_t> textCap(std::string_view table, std::string_view column) {
    // What the game writes, with room for a long battle's suspend record and a store's receipt.
    static const struct {
        std::string_view table, column;
        size_t chars;
    } caps[] = {
        {"masters", "name", 10},
        {"mails", "data", 100},
        {"battleBulletin", "data", 100},
        {"breaks", "data", 128 * 1024},
        {"breaks", "battleenemy", 128 * 1024},
        {"breaks", "map", 16 * 1024},
        {"products", "data", 64 * 1024},
        {"products", "sig", 64 * 1024},
    };
    for (const auto& c : caps) {
        if (sameName(c.table, table) && sameName(c.column, column)) return c.chars;
    }
    return std::nullopt;
}

size_t characters(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

WritePolicy::WritePolicy(const std::vector<TableRule>& rules, const std::vector<LoadForm>& loads)
    : rules_(rules), loads_(loads) {}

const TableRule* WritePolicy::find(const TableInfo& table) const {
    for (const auto& r : rules_) {
        if (r.table == table.name) return &r;
    }
    return isScoreTable(table) ? &kScoreTable : nullptr;
}

bool WritePolicy::readable(const TableRule& rule) const {
    return std::any_of(loads_.begin(), loads_.end(),
                       [&](const LoadForm& f) { return f.table == rule.table; });
}

bool WritePolicy::loadAllowed(const TableRule& rule, std::string_view type,
                              const std::string& shape, const std::string& order) const {
    return std::any_of(loads_.begin(), loads_.end(), [&](const LoadForm& f) {
        return f.table == rule.table && listed(f.types, type) && f.shape == shape &&
               f.order == order;
    });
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
