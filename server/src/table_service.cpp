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
constexpr std::string_view kAccountTable = "ids";

std::string quoted(const std::string& name) {
    return "`" + name + "`";
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<long long> wholeNumber(std::string_view s) {
    if (!allDigits(s)) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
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

}  // namespace

TableService::TableService(ConnectionPool& pool, CatalogStore& catalog, Logger& log, Clock now)
    : pool_(pool), catalog_(catalog), log_(log), now_(std::move(now)) {}

std::string TableService::refuse(const std::string& table, const std::string& reason) {
    log_.warn("table request refused (" + table + "): " + reason);
    return "ERROR: " + reason;
}

std::string TableService::dbFailure(const std::string& table, const DbResult& r) {
    log_.warn("table request failed (" + table + "): database error " +
              std::to_string(r.errorCode) + ": " + r.error);
    if (r.errorCode == kErrDuplicateKey) return "ERROR: a row with that unique value exists";
    return "ERROR: the database refused the request";
}

namespace {
// Whether a compiled condition pins the row's device: the `oudid` compared
// for equality (or an exact LIKE) in a plain AND of terms.
bool namesDevice(const std::string& shape) {
    if (shape.find("OR(") != std::string::npos) return false;
    for (const char* term : {"`oudid` LIKE S", "`oudid`=S"}) {
        if (shape == term) return true;
        if (shape.rfind("AND(", 0) == 0) {
            const std::string t(term);
            for (std::size_t at = shape.find(t); at != std::string::npos; at = shape.find(t, at + 1)) {
                const char before = shape[at - 1], after = shape[at + t.size()];
                if ((before == '(' || before == ',') && (after == ',' || after == ')')) return true;
            }
        }
    }
    return false;
}
}  // namespace

std::string TableService::handle(std::string_view body) {
    std::string text = formDecode(body);
    std::string error;
    auto request = parseTableRequest(text, error);
    if (!request) return refuse("-", error);
    if (request->kind == TableRequest::Kind::Clock) return std::to_string(now_());

    auto catalog = catalog_.current();
    const TableInfo* table = catalog->find(request->table);
    if (!table) {
        catalog = catalog_.refresh();
        table = catalog->find(request->table);
    }
    if (!table) return refuse(request->table, "unknown table " + request->table);
    if (request->kind == TableRequest::Kind::Load) return load(*request, *table, *catalog);
    return save(*request, *table);
}

std::string TableService::load(const TableRequest& r, const TableInfo& table,
                               const Catalog& catalog) {
    std::string error;
    CatalogResolver names(catalog);
    std::string where;
    std::vector<Param> params;
    std::string shape;
    if (!r.key.empty()) {
        auto cond = compileCondition(r.key, table, names, error);
        if (!cond) return refuse(table.name, "key: " + error);
        where = " WHERE " + cond->sql;
        params = std::move(cond->params);
        shape = cond->shape;
    }
    // An account row holds the device's identity and the transfer password:
    // only a request that names the device may read it.
    if (table.name == kAccountTable && !namesDevice(shape)) {
        return refuse(table.name, "a read of accounts must name the device (oudid)");
    }
    if (r.type == "count") {
        DbResult res = pool_.execute("SELECT COUNT(*) FROM " + quoted(table.name) + where, params);
        if (!res.ok) return dbFailure(table.name, res);
        std::string n =
            res.rows.values.empty() || !res.rows.values[0][0] ? "0" : *res.rows.values[0][0];
        return n == "0" ? std::string(kNoData) : n;
    }
    auto order = compileOrder(r.order.empty() ? kDefaultOrder : std::string_view(r.order), table,
                              names, error);
    if (!order) return refuse(table.name, "order: " + error);
    auto limit = r.limit.empty() ? std::optional<long long>(1) : wholeNumber(r.limit);
    if (!limit) return refuse(table.name, "limit must be a whole number");
    auto offset = r.offset.empty() ? std::optional<long long>(0) : wholeNumber(r.offset);
    if (!offset) return refuse(table.name, "offset must be a whole number");
    long long count = r.type == "first" ? std::min<long long>(*limit, 1) : *limit;
    params.push_back(Param::ofInteger(*offset));
    params.push_back(Param::ofInteger(count));
    DbResult res = pool_.execute(
        "SELECT * FROM " + quoted(table.name) + where + " ORDER BY " + order->sql + " LIMIT ?, ?",
        params);
    if (!res.ok) return dbFailure(table.name, res);
    if (res.rows.values.empty()) return std::string(kNoData);
    if (r.type == "first") {
        std::string out;
        appendJsonRow(out, res.rows, 0);
        return out;
    }
    return jsonRows(res.rows);
}

std::string TableService::save(const TableRequest& r, const TableInfo& table) {
    std::string error;
    std::vector<Assignment> key;
    std::vector<Assignment> values;
    if (!parseSaveKey(r.key, table, key, error)) return refuse(table.name, "key: " + error);
    if (!parseSaveValues(r.values, table, values, error)) {
        return refuse(table.name, "values: " + error);
    }
    bool newRow = std::any_of(key.begin(), key.end(), [](const Assignment& a) {
        return a.column->name == "id" && a.value.empty();
    });
    // Binding an account to another device needs the account's transfer
    // password; without it anyone could take over any account.
    bool writesDevice = std::any_of(values.begin(), values.end(),
                                    [](const Assignment& a) { return a.column->name == "oudid"; });
    if (r.proof || (table.name == kAccountTable && writesDevice && !newRow)) {
        return rebind(r, table, key, values);
    }
    // Any other change of an account row must name the row's device in its
    // key, so that nobody can set another account's transfer password.
    const bool account = table.name == kAccountTable;
    if (account && !newRow &&
        std::none_of(key.begin(), key.end(), [](const Assignment& a) {
            return a.column->name == "oudid" && !a.value.empty();
        })) {
        log_.info("account save refused: the key names no device");
        return std::string(kRefused);
    }

    const bool stamp = r.autoTime == "true";
    const std::int64_t now = now_();
    const ColumnInfo* modified = stamp ? timeColumn(table, "modified") : nullptr;
    const ColumnInfo* created = stamp ? timeColumn(table, "created") : nullptr;

    auto insertRow = [&]() -> DbResult {
        std::vector<std::string> cols;
        std::vector<Param> params;
        auto add = [&](const ColumnInfo* c, Param p) {
            auto it = std::find(cols.begin(), cols.end(), c->name);
            if (it != cols.end()) {
                params[static_cast<size_t>(it - cols.begin())] = std::move(p);
            } else {
                cols.push_back(c->name);
                params.push_back(std::move(p));
            }
        };
        for (const auto& k : key) {
            if (newRow && k.column->name == "id") continue;
            add(k.column, Param::ofText(k.value));
        }
        for (const auto& v : values) add(v.column, Param::ofText(v.value));
        if (created) add(created, Param::ofInteger(now));
        if (modified) add(modified, Param::ofInteger(now));
        std::string sql = "INSERT INTO " + quoted(table.name) + " (";
        std::string marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            sql += (i ? "," : "") + quoted(cols[i]);
            marks += i ? ",?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        return pool_.execute(sql, params);
    };

    if (newRow) {
        DbResult res = insertRow();
        if (!res.ok) return dbFailure(table.name, res);
        return std::string(kInsert);
    }

    // Update the rows the key matches; none matched: insert.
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
    if (!keyCondition(key, where, whereParams, error)) return refuse(table.name, error);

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
    if (res.affectedRows > 0) return std::string(kUpdate);
    // Accounts are made only by a save with an empty id.
    if (account) return std::string(kRefused);
    res = insertRow();
    if (res.ok) return std::string(kInsert);
    if (res.errorCode == kErrDuplicateKey) {
        // Another request made the row meanwhile: update it after all.
        DbResult again = update();
        if (again.ok && again.affectedRows > 0) return std::string(kUpdate);
    }
    return dbFailure(table.name, res);
}

std::string TableService::rebind(const TableRequest& r, const TableInfo& table,
                                 const std::vector<Assignment>& key,
                                 const std::vector<Assignment>& values) {
    const ColumnInfo* pass = table.find("pass");
    if (table.name != kAccountTable || !pass) {
        return refuse(table.name,
                      "a proof belongs only to a save of " + std::string(kAccountTable));
    }
    if (key.size() != 1 || key[0].column->name != "id" || !wholeNumber(key[0].value) ||
        values.empty()) {
        log_.info("account rebinding refused: malformed");
        return std::string(kRefused);
    }
    if (!r.proof || r.proof->empty()) {
        log_.info("account rebinding refused: no password");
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
    params.push_back(numberParam(key[0].value));
    params.push_back(Param::ofText(*r.proof));
    DbResult res = pool_.execute(sql, params);
    if (!res.ok) return dbFailure(table.name, res);
    if (res.affectedRows == 0) {
        log_.info("account rebinding refused for account " + key[0].value);
        return std::string(kRefused);
    }
    log_.info("account " + key[0].value + " rebound to a new device");
    return std::string(kUpdate);
}

}  // namespace tableserver
