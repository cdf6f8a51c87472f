#include "write_policy.h"

#include <strings.h>

#include <algorithm>
#include <charconv>

namespace tableserver {

namespace {

// The most help points a helper's row holds.
constexpr long long kHelpPointCap = 10000;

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

bool isId(const Assignment& a) {
    return a.column->name == "id";
}

bool holds(const std::vector<Assignment>& list, const std::string& column) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Assignment& a) { return a.column->name == column; });
}

bool isNewRow(const std::vector<Assignment>& key) {
    return key.size() == 1 && isId(key[0]) && key[0].value.empty();
}

std::optional<long long> wholeNumber(std::string_view s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string> WritePolicy::ownerRefusal(const TableInfo& table, const TableRule& rule,
                                                     const std::vector<Assignment>& key,
                                                     const std::vector<Assignment>& values,
                                                     const Caller& caller, std::string& guard,
                                                     std::vector<Param>& guardParams) {
    auto valueOf = [](const std::vector<Assignment>& list,
                      std::string_view column) -> const std::string* {
        for (const auto& a : list) {
            if (a.column->name == column) return &a.value;
        }
        return nullptr;
    };
    auto is = [](const std::string* v, const std::string& want) {
        return v && !want.empty() && *v == want;
    };
    const std::string me = caller.accountText();
    const bool newRow = isNewRow(key);
    if (table.name == kAccountTable) {
        // An account is made by the device it is for.
        if (newRow && !is(valueOf(values, "oudid"), caller.device)) {
            return "an account made for another device";
        }
        return std::nullopt;
    }
    const std::string_view owner = rule.owner;
    if (owner.empty()) return std::nullopt;
    if (owner == "id") {
        if (is(valueOf(key, "id"), me)) return std::nullopt;
        // Other players' battles reward a helper and the opponent a streak stopped.
        if (table.name == "alerts" && key.size() == 1 && !me.empty()) {
            const std::string* points = valueOf(values, "helppoint");
            if (points && values.size() == 1) {
                auto n = wholeNumber(*points);
                if (n && *n <= kHelpPointCap) return std::nullopt;
                return "more help points than a helper gets";
            }
            if (values.size() == 2 && valueOf(values, "battle") &&
                is(valueOf(values, "battleid"), me)) {
                return std::nullopt;
            }
        }
        return "another account's row";
    }
    if (owner == "ida,idb") {
        if (me.empty()) return "no account's device";
        if (newRow) {
            const bool mine = is(valueOf(values, "ida"), me) || is(valueOf(values, "idb"), me);
            if (mine && is(valueOf(values, "send"), me) && is(valueOf(values, "case"), "0")) {
                return std::nullopt;
            }
            return "an application of another player";
        }
        // A row of the pair the caller is in: asked for again by the caller, or accepted by
        // the one asked.
        guard += " AND (`ida` = ? OR `idb` = ?)";
        guardParams.push_back(numberParam(me));
        guardParams.push_back(numberParam(me));
        if (values.size() == 2 && is(valueOf(values, "case"), "0") &&
            is(valueOf(values, "send"), me)) {
            return std::nullopt;
        }
        if (values.size() == 1 && is(valueOf(values, "case"), "1")) {
            guard += " AND `send` <> ?";
            guardParams.push_back(numberParam(me));
            return std::nullopt;
        }
        return "a change of a friend row the game does not make";
    }
    // The owner column names the caller wherever the save gives it, and the
    // save gives it.
    const std::string* inKey = valueOf(key, owner);
    const std::string* inValues = valueOf(values, owner);
    if (!inKey && !inValues) return "a row that names no account";
    if ((inKey && !is(inKey, me)) || (inValues && !is(inValues, me))) {
        return "another account's row";
    }
    return std::nullopt;
}

std::optional<std::string_view> WritePolicy::newRowRefusal(const TableRule& rule,
                                                           const std::vector<Assignment>& values,
                                                           std::string& column) {
    if (rule.newRows == NewRows::None) return "clients make no rows here";
    if (std::any_of(values.begin(), values.end(), isId)) return "a new row takes no id";
    for (std::string_view player : columnsOf(rule.players)) {
        if (!holds(values, std::string(player))) {
            column = std::string(player);
            return "a new row names no player";
        }
    }
    return std::nullopt;
}

}  // namespace tableserver
