#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller.h"
#include "catalog.h"
#include "sql_parser.h"

namespace tableserver {

// The table of accounts: each row is a device's.
inline constexpr std::string_view kAccountTable = "ids";

// One "column=value" of a save's key or values, the column checked.
struct Assignment {
    const ColumnInfo* column;
    std::string value;
};
bool isId(const Assignment& a);
bool holds(const std::vector<Assignment>& list, const std::string& column);
// A save that makes a new row: its key is an empty `id` and nothing else.
bool isNewRow(const std::vector<Assignment>& key);
// The value of a text of digits alone, or nothing.
std::optional<long long> wholeNumber(std::string_view s);

// How a save of the table endpoint may make a row its key does not find.
enum class NewRows {
    None,     // never: the row must exist
    Fresh,    // a key of an empty `id`, or the table's own unique key (never a client `id`)
    Account,  // also `id` = the number of an existing account (`ids` row)
};

// What a client may do with one table through the table endpoint. Lists are
// written as the client names them: columns joined by ",", key sets by "|".
struct TableRule {
    std::string_view table;
    // The key column sets a save may name (in any order); "" none.
    std::string_view keys;
    // The columns a save may write; "" none.
    std::string_view columns;
    NewRows newRows;
    // Columns a save must set to a whole number of at least 1 (a player's
    // number) whenever it writes them; "" none.
    std::string_view players = "";
    // The column that names the account a row belongs to: a save keys or
    // makes only rows of the caller's own account ("" for rows no account
    // owns). Some tables take writes of other players in fixed forms beside.
    std::string_view owner = "";
    // The rows are the owner's alone: a load must pin the owner column to
    // the caller's account.
    bool privateRows = false;
};

// Every table a client reads or writes. Adding a client load or save means
// adding or widening its line here and in clientLoads(), and a test.
const std::vector<TableRule>& clientTables();

// A load the game sends: its table ("(score table)" for a score battle's
// own), the types it comes as ("first", "all", "count" joined by ","), the
// shape of its condition ("" for none) and its order.
struct LoadForm {
    std::string_view table;
    std::string_view types;
    std::string_view shape;
    std::string_view order = "`id` ASC";
};
const std::vector<LoadForm>& clientLoads();
inline constexpr std::string_view kScoreTableRule = "(score table)";

// The longest text the game writes to a column, in characters; nothing for a
// column bounded by its type alone.
std::optional<size_t> textCap(std::string_view table, std::string_view column);
// The number of characters of a UTF-8 text.
size_t characters(std::string_view text);

// The unique column of a table whose new rows are records a client may send
// again after a lost reply (the owner is column `mid`); "" for other tables.
std::string_view replayKey(std::string_view table);

// A score battle's own table: one that an event's row names, with the exact column set the
// raid set-up gives such tables.
bool isScoreTable(const TableInfo& table);
// The column set alone: a table that may have been named by an event since the catalogue was
// read.
bool hasScoreColumns(const TableInfo& table);

class WritePolicy {
  public:
    explicit WritePolicy(const std::vector<TableRule>& rules = clientTables(),
                         const std::vector<LoadForm>& loads = clientLoads());

    // The rule of `table`, or nullptr: nothing is allowed. A score battle's
    // table (made from the score template, any name) has a rule of its own.
    const TableRule* find(const TableInfo& table) const;
    // Whether the game loads `table` (its rule) at all, and in this form.
    bool readable(const TableRule& rule) const;
    bool loadAllowed(const TableRule& rule, std::string_view type, const std::string& shape,
                     const std::string& order) const;

    // The names of a list of columns joined by ",".
    static std::vector<std::string_view> columnsOf(std::string_view list);
    static bool listed(std::string_view list, std::string_view name);
    // Whether every value the save writes to one of the rule's player
    // columns is a player's number.
    static bool namesPlayers(const TableRule& rule, std::string_view column,
                             std::string_view value);
    // Whether `columns` (compared without case) is one of the key sets.
    static bool keySetAllowed(const TableRule& rule, const std::vector<std::string>& columns);
    // Whether a condition's shape pins `column` by equality in a plain AND.
    static bool pins(const std::string& shape, std::string_view column);

    // Why a save may not touch the rows it names for this caller, or nothing.
    // `guard` gets conditions the update adds (the row must name the caller).
    static std::optional<std::string> ownerRefusal(const TableInfo& table, const TableRule& rule,
                                                   const std::vector<Assignment>& key,
                                                   const std::vector<Assignment>& values,
                                                   const Caller& caller, std::string& guard,
                                                   std::vector<Param>& guardParams);
    // Why a save may not make the new row its values describe, or nothing; `column` gets the
    // column at fault, when one is.
    static std::optional<std::string_view> newRowRefusal(const TableRule& rule,
                                                         const std::vector<Assignment>& values,
                                                         std::string& column);

  private:
    std::vector<TableRule> rules_;
    std::vector<LoadForm> loads_;
};

}  // namespace tableserver
