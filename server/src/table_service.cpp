#include "table_service.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

#include "form_codec.h"
#include "json_writer.h"
#include "sql_parser.h"

namespace tableserver {

namespace {

constexpr std::string_view kDefaultOrder = "id ASC";

std::string quoted(const std::string& name) {
    return "`" + name + "`";
}

bool isNumberText(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    return digits > 0 && i == s.size();
}

// "col=value" (the column optionally in backquotes): the table's column and
// the text after the first "=", or nullptr with the error.
const ColumnInfo* splitAssignment(std::string_view term, const TableInfo& table, const char* what,
                                  std::string_view& value, std::string& error) {
    const size_t eq = term.find('=');
    if (eq == std::string_view::npos) {
        error = std::string(what) + " needs \"=\"";
        return nullptr;
    }
    std::string_view name = term.substr(0, eq);
    if (name.size() >= 2 && name.front() == '`' && name.back() == '`') {
        name = name.substr(1, name.size() - 2);
    }
    const ColumnInfo* c = table.find(name);
    if (!c) {
        error = "unknown column " + std::string(name) + " of " + table.name;
        return nullptr;
    }
    value = term.substr(eq + 1);
    return c;
}

// key of a save: "`col`=value" terms joined by " AND "; the value is the
// raw text after the first "=".
bool parseSaveKey(std::string_view key, const TableInfo& table, std::vector<Assignment>& out,
                  std::string& error) {
    if (key.empty()) {
        error = "a save needs a key";
        return false;
    }
    size_t pos = 0;
    while (pos <= key.size()) {
        size_t end = key.find(" AND ", pos);
        std::string_view term =
            key.substr(pos, end == std::string_view::npos ? key.size() - pos : end - pos);
        std::string_view value;
        const ColumnInfo* c = splitAssignment(term, table, "a key term", value, error);
        if (!c) return false;
        out.push_back({c, std::string(value)});
        if (end == std::string_view::npos) break;
        pos = end + 5;
    }
    return true;
}

// values of a save: "col=value" pairs joined by ";", each value form-decoded
// once more.
bool parseSaveValues(std::string_view values, const TableInfo& table, std::vector<Assignment>& out,
                     std::string& error) {
    size_t pos = 0;
    std::set<std::string> seen;
    while (pos <= values.size()) {
        size_t end = values.find(';', pos);
        std::string_view pair =
            values.substr(pos, end == std::string_view::npos ? values.size() - pos : end - pos);
        if (!pair.empty()) {
            std::string_view value;
            const ColumnInfo* c = splitAssignment(pair, table, "a value", value, error);
            if (!c) return false;
            if (!seen.insert(c->name).second) {
                error = "column " + c->name + " given twice";
                return false;
            }
            out.push_back({c, formDecode(value)});
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return true;
}

// A key value bound for its column: a number column takes only a number.
std::optional<Param> keyParam(const Assignment& a, std::string& error) {
    if (a.column->kind == ColumnKind::Text) return Param::ofText(a.value);
    if (!isNumberText(a.value)) {
        error = "key " + a.column->name + " must be a number";
        return std::nullopt;
    }
    return numberParam(a.value);
}

const ColumnInfo* timeColumn(const TableInfo& table, std::string_view name) {
    const ColumnInfo* c = table.find(name);
    return c && c->kind == ColumnKind::Integer ? c : nullptr;
}

// WHERE of the save key, with its values bound.
bool keyCondition(const std::vector<Assignment>& key, std::string& sql, std::vector<Param>& params,
                  std::string& error) {
    for (size_t i = 0; i < key.size(); ++i) {
        auto p = keyParam(key[i], error);
        if (!p) return false;
        sql += (i ? " AND " : " WHERE ") + quoted(key[i].column->name) + " = ?";
        params.push_back(std::move(*p));
    }
    return true;
}

// A claim of a one-shot code and a mark of a player's code uses hold only while what the
// client decided on still holds when the row changes: a free one-shot code inside its period,
// and a use list that keeps every stored entry and adds one. The guard joins the update's
// condition, so a race is decided by the one statement.
bool useGuard(const TableInfo& table, const std::vector<Assignment>& values, std::int64_t now,
              std::string& where, std::vector<Param>& params) {
    if (table.name == "codes") {
        where += " AND `user` = 0 AND `type` = 0 AND `starttime` <= ? AND `endtime` >= ?";
        params.push_back(Param::ofInteger(now));
        params.push_back(Param::ofInteger(now));
        return true;
    }
    if (table.name != "codeUses") return false;
    const auto data = std::find_if(values.begin(), values.end(),
                                   [](const Assignment& a) { return a.column->name == "data"; });
    if (data == values.end()) return false;
    where +=
        " AND JSON_VALID(?) AND JSON_TYPE(?) = 'OBJECT'"
        " AND (`data` = '' OR (JSON_VALID(`data`) AND JSON_CONTAINS(?, `data`)))"
        " AND JSON_LENGTH(?) = IF(`data` = '', 0, JSON_LENGTH(`data`)) + 1";
    for (int i = 0; i < 4; ++i) params.push_back(Param::ofText(data->value));
    return true;
}

}  // namespace

TableService::TableService(ConnectionPool& pool, CatalogStore& catalog, Logger& log, Clock now,
                           TableSettings settings, ConnectionPool* accounts,
                           DeviceAccounts* devices)
    : pool_(pool),
      catalog_(catalog),
      log_(log),
      now_(std::move(now)),
      settings_(settings),
      accounts_(accounts ? *accounts : pool),
      devices_(devices),
      proofsByAddress_(settings.proofTriesPerAddress,
                       std::chrono::seconds(settings.proofFirstWaitSeconds),
                       std::chrono::seconds(settings.proofMaxWaitSeconds)),
      codeMissesByAccount_(settings.codeMissesPerAccount, std::chrono::seconds(1),
                           std::chrono::hours(1)),
      codeMissesByAddress_(settings.codeMissesPerAddress, std::chrono::seconds(1),
                           std::chrono::hours(1)),
      accountsByAddress_(settings.accountsPerAddress, std::chrono::hours(1),
                         std::chrono::hours(1)) {}

std::string TableService::refuse(const std::string& table, std::string_view reply,
                                 const std::string& detail) {
    log_.warn("table request refused (" + table + "): " + std::string(reply) +
              (detail.empty() ? "" : " (" + detail + ")"));
    return "ERROR: " + std::string(reply);
}

std::string TableService::dbFailure(const std::string& table, const DbResult& r) {
    log_.warn("table request failed (" + table + "): database error " +
              std::to_string(r.errorCode) + ": " + r.error);
    if (r.errorCode == kErrDuplicateKey) return "ERROR: a row with that unique value exists";
    if (r.errorCode == kErrTooLarge) return "ERROR: the reply would be too large";
    if (r.errorCode == kErrLate) return "ERROR: the database did not answer in time";
    return "ERROR: the database refused the request";
}

std::string TableService::handle(std::string_view body, const Caller& caller) {
    std::string text = formDecode(body);
    std::string error;
    auto request = parseTableRequest(text, error);
    if (!request) return refuse("-", "malformed request", error);
    if (request->kind == TableRequest::Kind::Clock) return std::to_string(now_());

    auto catalog = catalog_.current();
    const TableInfo* table = catalog->find(request->table);
    if (!table) {
        catalog = catalog_.refresh();
        table = catalog->find(request->table);
    }
    if (!table) return refuse(request->table, "unknown table");
    const TableRule* rule = policy_.find(*table);
    if (!rule && hasScoreColumns(*table)) {
        // An event may name the table since the catalogue was read.
        catalog = catalog_.refresh();
        table = catalog->find(request->table);
        if (!table) return refuse(request->table, "unknown table");
        rule = policy_.find(*table);
    }
    if (request->kind == TableRequest::Kind::Load) {
        if (!rule || !policy_.readable(*rule)) return refuse(table->name, "the table is not read");
        return load(*request, *table, *catalog, *rule, caller);
    }
    if (!rule || rule->columns.empty()) return refuse(table->name, "the table is not written");
    return save(*request, *table, *rule, caller);
}

namespace {

// Whether every value the condition compares `column` with is `value`.
bool allAre(const Compiled& cond, std::string_view column, const std::string& value) {
    bool any = false;
    for (size_t i = 0; i < cond.params.size(); ++i) {
        if (cond.columns[i] != column) continue;
        const Param& p = cond.params[i];
        const std::string text = p.kind == ParamKind::Integer ? std::to_string(p.integer) : p.text;
        if (text != value) return false;
        any = true;
    }
    return any;
}

}  // namespace

std::string TableService::load(const TableRequest& r, const TableInfo& table,
                               const Catalog& catalog, const TableRule& rule,
                               const Caller& caller) {
    std::string error;
    CatalogResolver names(catalog);
    std::string where;
    Compiled cond;
    if (r.key.size() > settings_.maxConditionBytes) {
        return refuse(table.name, "the condition is too long");
    }
    if (!r.key.empty()) {
        auto compiled = compileCondition(r.key, table, names, error);
        if (!compiled) return refuse(table.name, "malformed key", error);
        if (compiled->params.size() > settings_.maxConditionTerms) {
            return refuse(table.name, "the condition has too many terms");
        }
        cond = std::move(*compiled);
        where = " WHERE " + cond.sql;
    }
    auto order = compileOrder(r.order.empty() ? kDefaultOrder : std::string_view(r.order), table,
                              names, error);
    if (!order) return refuse(table.name, "malformed order", error);
    // Only what the game asks: a condition of another shape or another order
    // may cost the database far more than any of the game's.
    if (!policy_.loadAllowed(rule, r.type, cond.shape, order->shape)) {
        return refuse(table.name, "not a load the game sends", r.type + " " + cond.shape);
    }
    // Private rows answer only their own account (accounts: their device).
    const std::string me = caller.accountText();
    if (rule.privateRows && !rule.owner.empty() && (me.empty() || !allAre(cond, rule.owner, me))) {
        return refuse(table.name, "not this device's row");
    }
    if (table.name == kAccountTable &&
        (caller.device.empty() || !allAre(cond, "oudid", likeLiteral(caller.device)))) {
        return refuse(table.name, "not this device's row");
    }
    if (table.name == "friends" && r.type == "first" &&
        (me.empty() || (!allAre(cond, "ida", me) && !allAre(cond, "idb", me)))) {
        return refuse(table.name, "not this device's row");
    }
    // Guessing codes: each lookup that finds none makes the next ones of the
    // account and the address wait, after a few.
    const bool code = table.name == "codes";
    const std::string byAccount = me.empty() ? "device " + caller.device : "account " + me;
    if (code &&
        (codeMissesByAccount_.waits(byAccount) || codeMissesByAddress_.waits(caller.address))) {
        return refuse(table.name, "too many codes tried; wait a while");
    }
    std::vector<Param> params = std::move(cond.params);
    if (r.type == "count") {
        DbResult res = pool_.execute("SELECT COUNT(*) FROM " + quoted(table.name) + where, params);
        if (!res.ok) return dbFailure(table.name, res);
        std::string n =
            res.rows.values.empty() || !res.rows.values[0][0] ? "0" : *res.rows.values[0][0];
        return n == "0" ? std::string(kNoData) : n;
    }
    auto limit = r.limit.empty() ? std::optional<long long>(1) : wholeNumber(r.limit);
    if (!limit) return refuse(table.name, "limit must be a whole number");
    if (*limit > settings_.maxLimit) {
        return refuse(table.name, "limit above " + std::to_string(settings_.maxLimit));
    }
    auto offset = r.offset.empty() ? std::optional<long long>(0) : wholeNumber(r.offset);
    if (!offset) return refuse(table.name, "offset must be a whole number");
    long long count = r.type == "first" ? std::min<long long>(*limit, 1) : *limit;
    params.push_back(Param::ofInteger(*offset));
    params.push_back(Param::ofInteger(count));
    DbResult res = pool_.execute(
        "SELECT * FROM " + quoted(table.name) + where + " ORDER BY " + order->sql + " LIMIT ?, ?",
        params);
    if (!res.ok) return dbFailure(table.name, res);
    if (res.rows.values.empty()) {
        if (code) {
            codeMissesByAccount_.count(byAccount);
            codeMissesByAddress_.count(caller.address);
        }
        return std::string(kNoData);
    }
    if (r.type == "first") {
        std::string out;
        appendJsonRow(out, res.rows, 0);
        return out;
    }
    return jsonRows(res.rows);
}

namespace {

// Whether the key's columns hold every column of the primary or a unique
// key, so that it names one row at most.
bool namesOneRow(const TableInfo& table, const std::vector<Assignment>& key) {
    return std::any_of(table.uniqueKeys.begin(), table.uniqueKeys.end(), [&](const auto& set) {
        return std::all_of(set.begin(), set.end(),
                           [&](const std::string& c) { return holds(key, c); });
    });
}

// Whether an insert of `columns` can collide only on the unique key that is
// exactly `key`: then one INSERT ... ON DUPLICATE KEY UPDATE is the whole
// update-or-insert and never touches another row.
bool upsertSafe(const TableInfo& table, const std::vector<Assignment>& key,
                const std::vector<std::string>& columns) {
    if (!table.autoIncrementId || std::any_of(key.begin(), key.end(), isId)) return false;
    bool keyIsUnique = false;
    for (const auto& set : table.uniqueKeys) {
        if (set.size() == key.size() &&
            std::all_of(set.begin(), set.end(),
                        [&](const std::string& c) { return holds(key, c); })) {
            keyIsUnique = true;
            continue;
        }
        if (std::all_of(set.begin(), set.end(), [&](const std::string& c) {
                return std::find(columns.begin(), columns.end(), c) != columns.end();
            })) {
            return false;
        }
    }
    return keyIsUnique;
}

}  // namespace

// A new row sent again (its reply was lost) finds the first one standing. A store record is
// the same record when the same owner holds its transaction, whatever else it says: answered as
// the first insert was; another owner's is refused. Any other row is the same row when one
// stands with every value the insert writes.
std::optional<std::string> TableService::replayedRow(
    const TableInfo& table, const std::vector<Assignment>& values,
    const std::vector<std::pair<std::string, Param>>& written) {
    const std::string_view column = replayKey(table.name);
    if (!column.empty()) {
        const Assignment* unique = nullptr;
        const Assignment* owner = nullptr;
        for (const auto& v : values) {
            if (v.column->name == column) unique = &v;
            if (v.column->name == "mid") owner = &v;
        }
        if (!unique || !owner) return std::nullopt;
        DbResult found = pool_.execute("SELECT `mid` FROM " + quoted(table.name) + " WHERE " +
                                           quoted(std::string(column)) + " = ? LIMIT 1",
                                       {Param::ofText(unique->value)});
        if (!found.ok || found.rows.values.empty() || !found.rows.values[0][0]) {
            return std::nullopt;
        }
        if (*found.rows.values[0][0] == owner->value) return std::string(kInsert);
        log_.info("record refused (" + table.name + "): another owner holds its key");
        return std::string(kRefused);
    }
    if (written.empty()) return std::nullopt;
    std::string sql = "SELECT COUNT(*) FROM " + quoted(table.name);
    std::vector<Param> params;
    for (const auto& [name, value] : written) {
        sql += (params.empty() ? " WHERE " : " AND ") + quoted(name) + " = ?";
        params.push_back(value);
    }
    DbResult found = pool_.execute(sql, params);
    if (!found.ok || found.rows.values.empty() || !found.rows.values[0][0] ||
        *found.rows.values[0][0] == "0") {
        return std::nullopt;
    }
    return std::string(kInsert);
}

std::string TableService::save(const TableRequest& r, const TableInfo& table, const TableRule& rule,
                               const Caller& caller) {
    std::string error;
    std::vector<Assignment> key;
    std::vector<Assignment> values;
    if (!parseSaveKey(r.key, table, key, error)) return refuse(table.name, "malformed key", error);
    if (!parseSaveValues(r.values, table, values, error)) {
        return refuse(table.name, "malformed values", error);
    }
    for (const auto& v : values) {
        if (!WritePolicy::listed(rule.columns, v.column->name)) {
            return refuse(table.name, "a column that clients do not write", v.column->name);
        }
        if (!WritePolicy::namesPlayers(rule, v.column->name, v.value)) {
            return refuse(table.name, "a column that names no player", v.column->name);
        }
        if (auto cap = textCap(table.name, v.column->name); cap && characters(v.value) > *cap) {
            return refuse(table.name, "a text longer than the game writes", v.column->name);
        }
    }
    std::set<std::string> keyColumns;
    for (const auto& k : key) {
        if (!keyColumns.insert(k.column->name).second) {
            return refuse(table.name, "a key names a column twice");
        }
    }
    // A new row: the key is an empty `id` and nothing else.
    const bool newRow = isNewRow(key);
    if (!newRow &&
        std::any_of(key.begin(), key.end(), [](const Assignment& a) { return a.value.empty(); })) {
        return refuse(table.name, "a key value is empty");
    }
    const bool account = table.name == kAccountTable;
    // Binding an account to another device needs the account's transfer
    // password; without it anyone could take over any account.
    if (r.proof || (account && !newRow && holds(values, "oudid"))) {
        return rebind(r, table, key, values, caller);
    }
    // Every row an account owns is written by that account's device only.
    std::string ownerGuard;
    std::vector<Param> ownerParams;
    if (auto why =
            WritePolicy::ownerRefusal(table, rule, key, values, caller, ownerGuard, ownerParams)) {
        return refuse(table.name, "not this device's row", *why);
    }
    if (account && newRow && accountsByAddress_.waits(caller.address)) {
        return refuse(table.name, "too many accounts made from this address; wait a while");
    }
    if (newRow) {
        std::string column;
        if (auto why = WritePolicy::newRowRefusal(rule, values, column)) {
            return refuse(table.name, *why, column);
        }
    } else {
        std::vector<std::string> names(keyColumns.begin(), keyColumns.end());
        if (!WritePolicy::keySetAllowed(rule, names)) {
            return refuse(table.name, "a save keyed by columns that clients do not key by");
        }
        if (!namesOneRow(table, key)) return refuse(table.name, "the key names no single row");
        auto keyId = std::find_if(key.begin(), key.end(), isId);
        for (const auto& v : values) {
            if (isId(v) && (keyId == key.end() || keyId->value != v.value)) {
                return refuse(table.name, "a save does not move a row to another id");
            }
        }
    }
    // Any other change of an account row must name the row's device in its
    // key, so that nobody can set another account's transfer password.
    if (account && !newRow && !holds(key, "oudid")) {
        log_.info("account save refused: the key names no device");
        return std::string(kRefused);
    }

    // A save that makes its row by the client's `id`, sent again after its reply was lost:
    // answered as the first was, and the row is left as it stands.
    const std::string saveText = table.name + "\n" + r.key + "\n" + r.values + "\n" + r.autoTime;
    const bool makesById = rule.newRows == NewRows::Account && key.size() == 1 && isId(key[0]);
    auto madeAlready = [&]() -> std::optional<DbResult> {
        if (!makesById || !made_.contains(saveText)) return std::nullopt;
        DbResult found =
            pool_.execute("SELECT COUNT(*) FROM " + quoted(table.name) + " WHERE `id` = ?",
                          {numberParam(key[0].value)});
        if (!found.ok) return found;
        if (found.rows.values.empty() || !found.rows.values[0][0] ||
            *found.rows.values[0][0] == "0") {
            return std::nullopt;
        }
        return found;
    };
    if (auto again = madeAlready()) {
        if (!again->ok) return dbFailure(table.name, *again);
        return std::string(kInsert);
    }

    const bool stamp = r.autoTime == "true";
    const std::int64_t now = now_();
    const ColumnInfo* modified = stamp ? timeColumn(table, "modified") : nullptr;
    const ColumnInfo* created = stamp ? timeColumn(table, "created") : nullptr;

    // The columns and values of a new row: the key's (`id` only when
    // `withId`), the values and the time stamps.
    std::vector<std::string> cols;
    std::vector<Param> rowParams;
    auto buildRow = [&](bool withId) {
        cols.clear();
        rowParams.clear();
        auto add = [&](const ColumnInfo* c, Param p) {
            auto it = std::find(cols.begin(), cols.end(), c->name);
            if (it != cols.end()) {
                rowParams[static_cast<size_t>(it - cols.begin())] = std::move(p);
            } else {
                cols.push_back(c->name);
                rowParams.push_back(std::move(p));
            }
        };
        for (const auto* list : {&key, &values}) {
            for (const auto& a : *list) {
                if (isId(a) && !withId) continue;
                add(a.column, Param::ofText(a.value));
            }
        }
        if (created) add(created, Param::ofInteger(now));
        if (modified) add(modified, Param::ofInteger(now));
    };
    auto insertSql = [&](const std::string& tail) {
        std::string sql = "INSERT INTO " + quoted(table.name) + " (";
        std::string marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            sql += (i ? "," : "") + quoted(cols[i]);
            marks += i ? ",?" : "?";
        }
        return sql + ") VALUES (" + marks + ")" + tail;
    };

    // What a row sent again must hold to be the same row: every column the save writes, but
    // the time stamps the server gives each request.
    auto written = [&] {
        std::vector<std::pair<std::string, Param>> out;
        for (size_t i = 0; i < cols.size(); ++i) {
            if ((created && cols[i] == created->name) || (modified && cols[i] == modified->name)) {
                continue;
            }
            out.emplace_back(cols[i], rowParams[i]);
        }
        return out;
    };

    if (newRow) {
        buildRow(false);
        DbResult res = pool_.execute(insertSql(""), rowParams);
        if (!res.ok && res.errorCode == kErrDuplicateKey) {
            if (auto again = replayedRow(table, values, written())) return *again;
        }
        if (!res.ok) return dbFailure(table.name, res);
        if (account) accountsByAddress_.count(caller.address);
        return std::string(kInsert);
    }

    if (rule.newRows != NewRows::None) {
        buildRow(false);
        if (upsertSafe(table, key, cols)) {
            // One statement, so that saves at the same time never make two
            // rows. Affected rows: 1 and a new id when inserted, 2 when
            // changed, 1 without a new id when the row held these values.
            std::string update;
            for (const auto& c : cols) {
                if (keyColumns.count(c) || (created && c == created->name)) continue;
                update += (update.empty() ? "" : ",") + quoted(c) + "=VALUES(" + quoted(c) + ")";
            }
            if (update.empty()) {
                update = quoted(key[0].column->name) + "=" + quoted(key[0].column->name);
            }
            DbResult res =
                pool_.execute(insertSql(" ON DUPLICATE KEY UPDATE " + update), rowParams);
            if (!res.ok) return dbFailure(table.name, res);
            return std::string(res.affectedRows == 1 && res.insertId > 0 ? kInsert : kUpdate);
        }
    }

    // Update the row the key names; none: insert where the table allows it.
    std::vector<Param> setParams;
    std::string set;
    for (const auto& v : values) {
        if (v.column == modified) continue;
        set += (set.empty() ? "" : ", ") + quoted(v.column->name) + " = ?";
        setParams.push_back(Param::ofText(v.value));
    }
    if (modified) {
        set += (set.empty() ? "" : ", ") + quoted(modified->name) + " = ?";
        setParams.push_back(Param::ofInteger(now));
    }
    std::string where;
    std::vector<Param> whereParams;
    if (!keyCondition(key, where, whereParams, error)) {
        return refuse(table.name, "a key value does not fit its column", error);
    }
    where += ownerGuard;
    whereParams.insert(whereParams.end(), ownerParams.begin(), ownerParams.end());
    const bool guarded = useGuard(table, values, now, where, whereParams) || !ownerGuard.empty();

    auto update = [&]() -> DbResult {
        if (set.empty()) {
            DbResult res =
                pool_.execute("SELECT COUNT(*) FROM " + quoted(table.name) + where, whereParams);
            if (res.ok) {
                res.affectedRows = !res.rows.values.empty() && res.rows.values[0][0] &&
                                           *res.rows.values[0][0] != "0"
                                       ? 1
                                       : 0;
            }
            return res;
        }
        std::vector<Param> params = setParams;
        params.insert(params.end(), whereParams.begin(), whereParams.end());
        return pool_.execute("UPDATE " + quoted(table.name) + " SET " + set + where, params);
    };

    DbResult res = update();
    if (!res.ok) return dbFailure(table.name, res);
    if (res.affectedRows > 0) {
        if (account && holds(values, "pass")) {
            // The account's own device set a new password.
            if (auto n = wholeNumber(std::find_if(key.begin(), key.end(), isId)->value)) {
                clearProofs(*n);
            }
        }
        return std::string(kUpdate);
    }
    // Accounts are made only by a save with an empty id.
    if (account) return std::string(kRefused);
    if (guarded) {
        log_.info("use refused (" + table.name + "): the row no longer holds what was decided on");
        return std::string(kRefused);
    }

    if (key.size() == 1 && isId(key[0])) {
        // A client id makes a row only as the number of an existing account.
        auto n = wholeNumber(key[0].value);
        if (rule.newRows != NewRows::Account || !n) return refuse(table.name, "no row has that id");
        DbResult known = accounts_.execute(
            "SELECT COUNT(*) FROM " + quoted(std::string(kAccountTable)) + " WHERE `id` = ?",
            {Param::ofInteger(*n)});
        if (!known.ok) return dbFailure(table.name, known);
        if (known.rows.values.empty() || !known.rows.values[0][0] ||
            *known.rows.values[0][0] == "0") {
            return refuse(table.name, "no account has that id");
        }
        buildRow(true);
    } else if (rule.newRows == NewRows::None || holds(key, "id")) {
        return refuse(table.name, "no row has that key");
    } else {
        buildRow(false);
    }
    res = pool_.execute(insertSql(""), rowParams);
    if (res.ok) {
        if (makesById) made_.add(saveText);
        return std::string(kInsert);
    }
    if (res.errorCode == kErrDuplicateKey) {
        if (auto first = madeAlready(); first && first->ok) return std::string(kInsert);
        // Another request made the row meanwhile: update it after all.
        DbResult again = update();
        if (again.ok && again.affectedRows > 0) return std::string(kUpdate);
    }
    return dbFailure(table.name, res);
}

bool TableService::countProof(long long account, const std::string& device, DbResult& failure) {
    const long long now = now_();
    // Only an existing account gets a count.
    DbResult made = accounts_.execute(
        "INSERT IGNORE INTO `transferTries` (`id`, `device`, `failures`, `until`) "
        "SELECT `id`, ?, 0, 0 FROM `ids` WHERE `id` = ?",
        {Param::ofText(device), Param::ofInteger(account)});
    if (!made.ok) {
        failure = made;
        return false;
    }
    // Counted before the proof is compared, one statement per try, so that
    // tries at the same time cannot pass the wait together. The wait set
    // here applies to the next try.
    DbResult counted = accounts_.execute(
        "UPDATE `transferTries` SET `failures` = `failures` + 1, "
        "`until` = IF(`failures` >= ?, ? + LEAST(? * POW(2, LEAST(`failures` - ?, 30)), ?), 0) "
        "WHERE `id` = ? AND `device` = ? AND `until` <= ?",
        {Param::ofInteger(settings_.proofFreeTries), Param::ofInteger(now),
         Param::ofInteger(settings_.proofFirstWaitSeconds),
         Param::ofInteger(settings_.proofFreeTries),
         Param::ofInteger(settings_.proofMaxWaitSeconds), Param::ofInteger(account),
         Param::ofText(device), Param::ofInteger(now)});
    if (!counted.ok) {
        failure = counted;
        return false;
    }
    failure.ok = true;
    return counted.affectedRows > 0;
}

void TableService::clearProofs(long long account) {
    DbResult r = accounts_.execute("DELETE FROM `transferTries` WHERE `id` = ?",
                                   {Param::ofInteger(account)});
    if (!r.ok) {
        log_.warn("transfer proof count of account " + std::to_string(account) +
                  " not cleared: " + r.error);
    }
}

std::string TableService::rebind(const TableRequest& r, const TableInfo& table,
                                 const std::vector<Assignment>& key,
                                 const std::vector<Assignment>& values, const Caller& caller) {
    if (table.name != kAccountTable || !table.find("pass")) {
        return refuse(table.name, "a proof belongs only to a save of accounts");
    }
    auto account = key.size() == 1 && isId(key[0]) ? wholeNumber(key[0].value) : std::nullopt;
    if (!account || values.empty()) {
        log_.info("account rebinding refused: malformed");
        return std::string(kRefused);
    }
    if (!r.proof || r.proof->empty()) {
        log_.info("account rebinding refused: no password");
        return std::string(kRefused);
    }
    // Wrong proofs count per trying device (its address when it names none), so
    // that a stranger's tries never lock the owner out, and per address over
    // every account, so that no one address tries many accounts.
    const std::string device =
        plausibleDevice(caller.device) ? caller.device : "@" + caller.address;
    if (proofsByAddress_.waits(caller.address)) {
        log_.info("account rebinding from an address that waits after wrong passwords");
        return std::string(kLocked);
    }
    DbResult failure;
    if (!countProof(*account, device, failure)) {
        if (!failure.ok) return dbFailure(table.name, failure);
        DbResult waits = accounts_.execute(
            "SELECT COUNT(*) FROM `transferTries` WHERE `id` = ? AND `device` = ?",
            {Param::ofInteger(*account), Param::ofText(device)});
        if (!waits.ok) return dbFailure(table.name, waits);
        if (!waits.rows.values.empty() && waits.rows.values[0][0] &&
            *waits.rows.values[0][0] != "0") {
            log_.info("account rebinding of account " + std::to_string(*account) +
                      " waits after wrong passwords");
            return std::string(kLocked);
        }
        log_.info("account rebinding refused: no account " + std::to_string(*account));
        return std::string(kRefused);
    }
    std::string sql = "UPDATE " + quoted(table.name) + " SET ";
    std::vector<Param> params;
    for (size_t i = 0; i < values.size(); ++i) {
        sql += (i ? ", " : "") + quoted(values[i].column->name) + " = ?";
        params.push_back(Param::ofText(values[i].value));
    }
    // One statement: the row must exist, hold a password, and that password
    // must be the proof. Nothing is inserted.
    sql += " WHERE `id` = ? AND `pass` <> '' AND `pass` = ?";
    params.push_back(Param::ofInteger(*account));
    params.push_back(Param::ofText(*r.proof));
    DbResult res = pool_.execute(sql, params);
    if (!res.ok) return dbFailure(table.name, res);
    if (res.affectedRows == 0) {
        log_.warn("wrong transfer password for account " + std::to_string(*account));
        proofsByAddress_.count(caller.address);
        return std::string(kRefused);
    }
    clearProofs(*account);
    // The old device no longer holds the account.
    if (devices_) devices_->forgetAll();
    log_.info("account " + std::to_string(*account) + " rebound to a new device");
    return std::string(kUpdate);
}

}  // namespace tableserver
