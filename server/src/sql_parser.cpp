/*
 * Turns client SQL into SQL rebuilt from checked names and "?" placeholders, with the values kept
 * apart as parameters. Each entry point lexes its text, runs a recursive-descent Parser over the
 * tokens, looks names up through the NameResolver and requires that no text is left over.
 * Conditions and selects become trees that the emit functions write out afterwards, while INSERT,
 * UPDATE and DELETE write much of their output as they read. Next to the SQL grows a shape, in
 * which literals shrink to their kind, so statements that differ only in values share it. Params
 * and columns gain one entry per placeholder, in the order of the text, and must stay in step.
 */
#include "sql_parser.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <set>
#include <utility>

#include "sql_lexer.h"

namespace tableserver {

namespace {

// The outermost condition has depth 0 and each parenthesis adds one, so 32 nested groups pass and
// the 33rd is refused. The limit also bounds the recursion of the functions that later walk the
// tree.
constexpr int kMaxDepth = 32;

// A value as the client wrote it. A negative number carries its minus sign in the text; Null
// leaves the text empty.
struct Literal {
    enum class Kind { Number, String, Null };
    Kind kind = Kind::Null;
    std::string text;
};

// The letter that stands for a literal in a shape: the kind stays visible while the value is
// dropped.
char kindChar(const Literal& l) {
    switch (l.kind) {
        case Literal::Kind::Number:
            return 'N';
        case Literal::Kind::String:
            return 'S';
        case Literal::Kind::Null:
            return 'U';
    }
    return '?';
}

// A node of a condition. And and Or use only children; the other kinds use column and values, and
// only Compare uses op. The column is borrowed from its table, which for a derived table belongs
// to the parser, so the tree must not outlive the parser.
struct Expr {
    enum class Kind { And, Or, Compare, Like, In };
    Kind kind = Kind::Compare;
    std::vector<Expr> children;
    const ColumnInfo* column = nullptr;
    std::string op;
    std::vector<Literal> values;
};

struct OrderItem {
    const ColumnInfo* column = nullptr;
    bool descending = false;
};

// The field order matters: limit() fills this by position, offset first.
struct Limit {
    long long offset = 0;
    long long count = 0;
};

// Does no escaping, so the name must not contain a back quote. Aliases meet this because the lexer
// lets only word characters into a name.
std::string quoted(const std::string& name) {
    return "`" + name + "`";
}

Param bindValue(const Literal& lit) {
    switch (lit.kind) {
        case Literal::Kind::Null:
            return Param::null();
        case Literal::Kind::String:
            return Param::ofText(lit.text);
        case Literal::Kind::Number:
            return numberParam(lit.text);
    }
    return Param::null();
}

// For comparisons only. Values that INSERT and UPDATE write go through bindValue() and skip the
// rule for text columns.
Param bindFor(const ColumnInfo& column, const Literal& lit) {
    // A number against a text column compares as the text itself, so "007"
    // finds only "007".
    if (lit.kind == Literal::Kind::Number && column.kind == ColumnKind::Text) {
        return Param::ofNumberText(lit.text);
    }
    return bindValue(lit);
}

// Appends the condition to the SQL and, for each "?" written, one entry to params and one to
// columns. The children are visited in written order, so the nth placeholder, parameter and column
// name belong together.
void emitExpr(const Expr& e, std::string& sql, std::vector<Param>& params,
              std::vector<std::string>& columns) {
    switch (e.kind) {
        case Expr::Kind::And:
        case Expr::Kind::Or: {
            const char* joiner = e.kind == Expr::Kind::And ? " AND " : " OR ";
            for (size_t i = 0; i < e.children.size(); ++i) {
                if (i) sql += joiner;
                const Expr& c = e.children[i];
                // The tree no longer holds the client's parentheses, so they are put back around
                // nested groups. Without them (a=1 OR b=2) AND c=3 would come out as a=1 OR b=2
                // AND c=3, which the database reads differently.
                bool group = c.kind == Expr::Kind::And || c.kind == Expr::Kind::Or;
                if (group) sql += "(";
                emitExpr(c, sql, params, columns);
                if (group) sql += ")";
            }
            break;
        }
        case Expr::Kind::Compare:
            sql += quoted(e.column->name) + " " + e.op + " ?";
            params.push_back(bindFor(*e.column, e.values[0]));
            columns.push_back(e.column->name);
            break;
        case Expr::Kind::Like:
            // The text matches only itself: "%", "_" and "\\" are no patterns.
            sql += quoted(e.column->name) + " LIKE ?";
            params.push_back(Param::ofText(likeLiteral(e.values[0].text)));
            columns.push_back(e.column->name);
            break;
        case Expr::Kind::In:
            sql += quoted(e.column->name) + " IN (";
            for (size_t i = 0; i < e.values.size(); ++i) {
                if (i) sql += ",";
                sql += "?";
                params.push_back(bindFor(*e.column, e.values[i]));
                columns.push_back(e.column->name);
            }
            sql += ")";
            break;
    }
}

// Builds a form of the condition that does not depend on values, term order or list length. It
// serves only as the shape; the SQL that runs comes from emitExpr() and keeps the client's order.
std::string shapeExpr(const Expr& e) {
    switch (e.kind) {
        case Expr::Kind::And:
        case Expr::Kind::Or: {
            std::vector<std::string> parts;
            for (const auto& c : e.children) parts.push_back(shapeExpr(c));
            // Sorting makes a=1 AND b='x' and b='x' AND a=1 give the same text, AND(`a`=N,`b`=S).
            std::sort(parts.begin(), parts.end());
            if (e.kind == Expr::Kind::Or) {
                // Alternatives of equal shape count once: id=1 OR id=2 OR id=3 becomes `id`=N, the
                // same as a single comparison. Repeats under AND are kept. unique() drops only
                // neighbours, so it needs the sort above.
                parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
                if (parts.size() == 1) return parts[0];
            }
            std::string out = e.kind == Expr::Kind::And ? "AND(" : "OR(";
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i) out += ",";
                out += parts[i];
            }
            return out + ")";
        }
        case Expr::Kind::Compare:
            return quoted(e.column->name) + e.op + kindChar(e.values[0]);
        case Expr::Kind::Like:
            return quoted(e.column->name) + " LIKE S";
        case Expr::Kind::In: {
            // The set keeps each kind once and in order, so IN (1,'a',2) and IN ('b',3) both give
            // IN(NS), however long the list is.
            std::set<char> kinds;
            for (const auto& v : e.values) kinds.insert(kindChar(v));
            std::string out = quoted(e.column->name) + " IN(";
            for (char k : kinds) out.push_back(k);
            return out + ")";
        }
    }
    return {};
}

// Gives back the size that the shape hides: the longest OR or IN list anywhere in the tree, and at
// least 1. For a IN (1,2,3) AND b=4 the And node counts 1 and its In child 3, so the result is 3.
size_t largestList(const Expr& e) {
    size_t n = e.kind == Expr::Kind::Or   ? e.children.size()
               : e.kind == Expr::Kind::In ? e.values.size()
                                          : 1;
    for (const auto& c : e.children) n = std::max(n, largestList(c));
    return n;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because strncasecmp() looks at the first a.size() characters
    // only; "IN" would otherwise match "INTO".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Words that cannot serve as bare names; a column called key has to be written in back quotes.
// COUNT and RANK are not listed, so they still work as column names, and the select list tells
// them apart by the tokens that follow. The array size must match the number of entries.
constexpr std::array<std::string_view, 32> kKeywords = {
    "SELECT", "FROM",   "WHERE",  "AND",      "OR",     "NOT",       "LIKE", "IN",
    "ORDER",  "BY",     "LIMIT",  "OFFSET",   "UNION",  "ALL",       "ASC",  "DESC",
    "INTO",   "SET",    "ON",     "KEY",      "INSERT", "DUPLICATE", "NULL", "VALUES",
    "IS",     "UPDATE", "DELETE", "DISTINCT", "HAVING", "GROUP",     "AS",   "OVER"};

bool isKeyword(std::string_view word) {
    for (auto k : kKeywords) {
        if (equalsNoCase(word, k)) return true;
    }
    return false;
}

// A cursor over the tokens together with the grammar of names, values, conditions, orders and
// limits. The accept functions move on only when the token matches; the expect functions also
// record an error when it does not. After a failure the cursor is not moved back, so the callers
// give up the whole parse.
class Parser {
  public:
    Parser(std::vector<Token> tokens, const NameResolver& names, std::string& error)
        : tokens_(std::move(tokens)), names_(names), error_(error) {}

    const Token& peek(size_t ahead = 0) const {
        // Looking past the end yields the End token, so callers can test several tokens ahead
        // without checking the length.
        size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    bool isWord(std::string_view kw, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Word && equalsNoCase(t.text, kw);
    }
    bool acceptWord(std::string_view kw) {
        if (!isWord(kw)) return false;
        ++pos_;
        return true;
    }
    bool expectWord(std::string_view kw) {
        if (acceptWord(kw)) return true;
        return fail("expected " + std::string(kw));
    }
    bool isSymbol(std::string_view s, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Symbol && t.text == s;
    }
    bool acceptSymbol(std::string_view s) {
        if (!isSymbol(s)) return false;
        ++pos_;
        return true;
    }
    bool expectSymbol(std::string_view s) {
        if (acceptSymbol(s)) return true;
        return fail("expected \"" + std::string(s) + "\"");
    }
    bool fail(const std::string& message) {
        // The first message stays. The callers on the way out may fail as well, and their wider
        // complaint must not replace the precise one.
        if (error_.empty()) error_ = message;
        return false;
    }

    // A bare word that is no keyword, or a back-quoted name.
    std::optional<std::string> name() {
        const Token& t = peek();
        if (t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Word && !isKeyword(t.text))) {
            ++pos_;
            return t.text;
        }
        fail("expected a name");
        return std::nullopt;
    }

    const TableInfo* table() {
        auto n = name();
        if (!n) return nullptr;
        const TableInfo* t = names_.table(*n);
        if (!t) fail("unknown table " + *n);
        return t;
    }

    const ColumnInfo* column(const TableInfo& table) {
        auto n = name();
        if (!n) return nullptr;
        return checkColumn(table, *n);
    }

    // Separate from column() because a select list is read before its FROM names the table; those
    // names are looked up later through this function.
    const ColumnInfo* checkColumn(const TableInfo& table, const std::string& n) {
        const ColumnInfo* c = names_.column(table, n);
        if (!c) fail("unknown column " + n + " of " + table.name);
        return c;
    }

    // Conditions pass false for allowNull, so "a = NULL" is refused there, while INSERT and UPDATE
    // values may be NULL.
    std::optional<Literal> literal(bool allowNull) {
        const Token& t = peek();
        if (t.kind == TokenKind::String) {
            ++pos_;
            return Literal{Literal::Kind::String, t.text};
        }
        if (t.kind == TokenKind::Number) {
            ++pos_;
            return Literal{Literal::Kind::Number, t.text};
        }
        // The lexer delivers the minus as a symbol of its own, so "-5" arrives as two tokens and
        // is joined here. A minus before anything but a number is no value.
        if (isSymbol("-") && peek(1).kind == TokenKind::Number) {
            std::string text = "-" + peek(1).text;
            pos_ += 2;
            return Literal{Literal::Kind::Number, text};
        }
        if (allowNull && isWord("NULL")) {
            ++pos_;
            return Literal{Literal::Kind::Null, {}};
        }
        fail("expected a value");
        return std::nullopt;
    }

    std::optional<long long> count() {
        const Token& t = peek();
        long long v = 0;
        if (t.kind == TokenKind::Number) {
            auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
            // All digits must be used up, which refuses "10.5", and a number too large for long
            // long fails through ec. A negative count fails earlier, as it starts with a symbol.
            if (ec == std::errc() && p == t.text.data() + t.text.size() && v >= 0) {
                ++pos_;
                return v;
            }
        }
        fail("expected a whole number");
        return std::nullopt;
    }

    // OR binds weakest: it joins AND chains, and those join single comparisons or groups. So a=1
    // OR b=2 AND c=3 becomes Or(a, And(b, c)).
    std::optional<Expr> orExpr(const TableInfo& table, int depth) {
        if (depth > kMaxDepth) {
            fail("condition nested too deeply");
            return std::nullopt;
        }
        return chain(Expr::Kind::Or, "OR", [&] { return andExpr(table, depth); });
    }

    std::optional<Expr> andExpr(const TableInfo& table, int depth) {
        return chain(Expr::Kind::And, "AND", [&] { return primary(table, depth); });
    }

    // Terms joined by `joiner`; a parenthesised group of the same kind joins
    // the list, so grouping does not change the shape.
    template <typename Term>
    std::optional<Expr> chain(Expr::Kind kind, std::string_view joiner, Term term) {
        auto first = term();
        // A single term is returned without a node around it, so extra parentheses such as ((a=1))
        // leave no trace in the SQL or the shape. A failed term takes this way out too.
        if (!first || !isWord(joiner)) return first;
        Expr e;
        e.kind = kind;
        // A child of the same kind was flattened when it was built, so lifting one level is
        // enough: a=1 OR (b=2 OR c=3) gives one Or with three children. Hence no node holds a
        // child And or Or of its own kind.
        auto add = [&e](Expr&& c) {
            if (c.kind == e.kind) {
                for (auto& g : c.children) e.children.push_back(std::move(g));
            } else {
                e.children.push_back(std::move(c));
            }
        };
        add(std::move(*first));
        while (acceptWord(joiner)) {
            auto next = term();
            if (!next) return std::nullopt;
            add(std::move(*next));
        }
        return e;
    }

    // One parenthesised group or one comparison. The column must stand on the left and literals on
    // the right, so "5 = a" and "a = b" are refused.
    std::optional<Expr> primary(const TableInfo& table, int depth) {
        if (acceptSymbol("(")) {
            auto inner = orExpr(table, depth + 1);
            if (!inner || !expectSymbol(")")) return std::nullopt;
            return inner;
        }
        const ColumnInfo* col = column(table);
        if (!col) return std::nullopt;
        Expr e;
        e.column = col;
        if (acceptWord("LIKE")) {
            if (peek().kind != TokenKind::String) {
                fail("LIKE needs a quoted text");
                return std::nullopt;
            }
            e.kind = Expr::Kind::Like;
            e.values.push_back(Literal{Literal::Kind::String, peek().text});
            ++pos_;
            return e;
        }
        if (acceptWord("IN")) {
            if (!expectSymbol("(")) return std::nullopt;
            e.kind = Expr::Kind::In;
            // At least one value is required, so an empty IN () fails with "expected a value"
            // instead of reaching the database.
            do {
                auto v = literal(false);
                if (!v) return std::nullopt;
                e.values.push_back(std::move(*v));
            } while (acceptSymbol(","));
            if (!expectSymbol(")")) return std::nullopt;
            return e;
        }
        static constexpr std::array<std::string_view, 7> ops = {"=", "<>", "!=", "<",
                                                                ">", "<=", ">="};
        // The order of the operators does not matter: the lexer delivers "<=" as one symbol and
        // the match is on the whole text, so "<" cannot take part of it.
        for (auto op : ops) {
            if (acceptSymbol(op)) {
                e.kind = Expr::Kind::Compare;
                // Both spellings of "not equal" become one, so they share SQL and shape.
                e.op = op == "!=" ? "<>" : std::string(op);
                auto v = literal(false);
                if (!v) return std::nullopt;
                e.values.push_back(std::move(*v));
                return e;
            }
        }
        fail("expected a comparison");
        return std::nullopt;
    }

    std::optional<std::vector<OrderItem>> orderList(const TableInfo& table) {
        std::vector<OrderItem> items;
        do {
            OrderItem item;
            item.column = column(table);
            if (!item.column) return std::nullopt;
            if (acceptWord("DESC")) {
                item.descending = true;
            } else {
                // The result is ignored on purpose: ASC is the default, and emitOrder() writes it
                // out in either case.
                acceptWord("ASC");
            }
            items.push_back(item);
        } while (acceptSymbol(","));
        return items;
    }

    // LIMIT count | LIMIT offset, count | LIMIT count OFFSET offset
    std::optional<Limit> limit() {
        auto a = count();
        if (!a) return std::nullopt;
        if (acceptSymbol(",")) {
            auto b = count();
            if (!b) return std::nullopt;
            return Limit{*a, *b};
        }
        if (acceptWord("OFFSET")) {
            auto b = count();
            if (!b) return std::nullopt;
            // The operands come in the opposite order here: "LIMIT 10 OFFSET 20" and "LIMIT 20,
            // 10" both give offset 20 and count 10.
            return Limit{*b, *a};
        }
        return Limit{0, *a};
    }

    // Moves on without looking, so the caller must first have checked the tokens it skips.
    void skip(size_t n) { pos_ += n; }

    // The columns a derived table offers to the query around it; kept as long as the parser.
    const TableInfo* derivedTable(TableInfo table) {
        // Each table has its own allocation, so its address holds when the vector grows; select
        // parts and conditions keep pointers into it.
        derived_.push_back(std::make_unique<TableInfo>(std::move(table)));
        return derived_.back().get();
    }

  private:
    std::vector<std::unique_ptr<TableInfo>> derived_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    // Both references belong to the caller and must outlive the parser.
    const NameResolver& names_;
    std::string& error_;
};

// Writes the same text to SQL and shape. The items are not sorted for the shape, since their order
// changes the result, and no placeholder is used.
void emitOrder(const std::vector<OrderItem>& items, Compiled& out) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out.sql += ", ";
            out.shape += ",";
        }
        std::string one = quoted(items[i].column->name) + (items[i].descending ? " DESC" : " ASC");
        out.sql += one;
        out.shape += one;
    }
}

// Brings every accepted spelling of a query's limit to one form: "LIMIT 10" binds 0 and 10. The
// count is also kept in limits, as the placeholder hides it from a reader of the SQL.
void emitLimit(const Limit& l, Compiled& out) {
    out.sql += " LIMIT ?, ?";
    out.shape += " LIMIT N,N";
    out.params.push_back(Param::ofInteger(l.offset));
    out.params.push_back(Param::ofInteger(l.count));
    // A limit belongs to no column; two empty names keep columns as long as params.
    out.columns.insert(out.columns.end(), 2, "");
    out.limits.push_back(l.count);
}

void emitOrderAndLimit(const std::vector<OrderItem>& order, const std::optional<Limit>& limit,
                       Compiled& out) {
    if (!order.empty()) {
        out.sql += " ORDER BY ";
        out.shape += " ORDER BY ";
        emitOrder(order, out);
    }
    if (limit) emitLimit(*limit, out);
}

void emitWhere(const Expr& e, Compiled& out) {
    out.sql += " WHERE ";
    emitExpr(e, out.sql, out.params, out.columns);
    out.shape += " WHERE " + shapeExpr(e);
    // Takes the maximum because one statement can have several conditions, in union parts and in a
    // derived table.
    out.repeats = std::max(out.repeats, largestList(e));
}

// A rank over the rows a query part selects: RANK() OVER (ORDER BY column [ASC|DESC]) AS name.
struct RankItem {
    // Kept as written, since the table is not known yet when the rank is read; parseSelectCore()
    // checks it after FROM.
    std::string orderColumn;
    bool descending = false;
    std::string alias;
};

// SELECT part of a query. Its FROM names a table of the schema or a derived table: one
// parenthesised select (no union, its own order and limit allowed) with an alias, whose
// columns are the ones it selects.
struct SelectPart {
    std::string columnsSql;
    std::string columnsShape;
    // Borrowed from the resolver or, when derived is set, from the parser. It is set whenever
    // parseSelectCore() succeeds, and callers use it without a check.
    const TableInfo* table = nullptr;
    std::unique_ptr<SelectPart> derived;
    std::string alias;
    std::optional<Expr> where;
    std::vector<OrderItem> order;
    std::optional<Limit> limit;
    bool parenthesised = false;
    // What it selects, as the columns of a derived table made of it.
    std::vector<ColumnInfo> offeredColumns;

    TableInfo offered(const std::string& name) const {
        TableInfo t;
        t.name = name;
        t.columns = offeredColumns;
        return t;
    }
};

// Looks ahead without moving, so a plain column named rank still goes on to name().
bool isRankItem(Parser& p) {
    return p.isWord("RANK") && p.isSymbol("(", 1) && p.isSymbol(")", 2) && p.isWord("OVER", 3);
}

std::optional<RankItem> rankItem(Parser& p) {
    // Passes RANK, "(", ")" and OVER, which isRankItem() must have matched before.
    p.skip(4);
    RankItem item;
    if (!p.expectSymbol("(") || !p.expectWord("ORDER") || !p.expectWord("BY")) return std::nullopt;
    auto column = p.name();
    if (!column) return std::nullopt;
    item.orderColumn = *column;
    if (p.acceptWord("DESC")) {
        item.descending = true;
    } else {
        p.acceptWord("ASC");
    }
    if (!p.expectSymbol(")") || !p.expectWord("AS")) return std::nullopt;
    auto alias = p.name();
    if (!alias) return std::nullopt;
    item.alias = *alias;
    return item;
}

// Declared ahead because parseSelectCore() needs it for the select inside a derived table.
bool parseOrderAndLimit(Parser& p, const TableInfo& table, std::vector<OrderItem>& order,
                        std::optional<Limit>& limit);

// Reads SELECT up to the end of WHERE and leaves ORDER BY and LIMIT to the caller, because after a
// bare select they belong to the whole query. Names in the list are collected first and checked
// once FROM has given the table. The inner call passes allowDerived as false, which stops nesting
// after one level.
bool parseSelectCore(Parser& p, SelectPart& part, bool allowDerived = true) {
    if (!p.expectWord("SELECT")) return false;
    // A selected column by name, or (index into ranks) a rank.
    std::vector<std::pair<std::string, std::optional<size_t>>> items;
    std::vector<RankItem> ranks;
    if (p.acceptSymbol("*")) {
        part.columnsSql = "*";
        part.columnsShape = "*";
    } else if (p.isWord("COUNT") && p.isSymbol("(", 1) && p.isSymbol("*", 2) &&
               p.isSymbol(")", 3)) {
        // Written as the client wrote it: the reply names the column so.
        part.columnsSql = p.peek().text + "(*)";
        // The shape uses one spelling, so count(*) and COUNT(*) share it. No column is offered to
        // a query around this one.
        part.columnsShape = "COUNT(*)";
        p.skip(4);
    } else {
        do {
            if (isRankItem(p)) {
                auto rank = rankItem(p);
                if (!rank) return false;
                // ranks.size() is the index that the next line's push_back fills.
                items.emplace_back(rank->alias, ranks.size());
                ranks.push_back(std::move(*rank));
                // In a do-while loop this jumps to the condition, so the comma after the rank is
                // still consumed.
                continue;
            }
            auto n = p.name();
            if (!n) return false;
            items.emplace_back(*n, std::nullopt);
        } while (p.acceptSymbol(","));
    }
    if (!p.expectWord("FROM")) return false;
    if (p.acceptSymbol("(")) {
        if (!allowDerived) return p.fail("a derived table inside a derived table");
        part.derived = std::make_unique<SelectPart>();
        SelectPart& inner = *part.derived;
        if (!parseSelectCore(p, inner, false) ||
            !parseOrderAndLimit(p, *inner.table, inner.order, inner.limit) ||
            !p.expectSymbol(")") || !p.expectWord("AS")) {
            return false;
        }
        auto alias = p.name();
        if (!alias) return false;
        part.alias = *alias;
        // From here on the outer select sees only the columns that the inner one selects, under
        // the alias, and every name outside is checked against those.
        part.table = p.derivedTable(part.derived->offered(*alias));
    } else {
        part.table = p.table();
    }
    if (!part.table) return false;
    // Still "*" only for a star select, which passes on all columns of its table. Its item list is
    // empty, so the loop below adds nothing.
    if (part.columnsSql == "*") part.offeredColumns = part.table->columns;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            part.columnsSql += ",";
            part.columnsShape += ",";
        }
        std::string one;
        if (items[i].second) {
            const RankItem& r = ranks[*items[i].second];
            const ColumnInfo* c = p.checkColumn(*part.table, r.orderColumn);
            if (!c) return false;
            one = "RANK() OVER (ORDER BY " + quoted(c->name) + (r.descending ? " DESC" : " ASC") +
                  ") AS " + quoted(r.alias);
            // The rank becomes a column of the derived table, so the query around it can filter on
            // it, as in SELECT * FROM (SELECT id, RANK() OVER (ORDER BY score) AS r FROM t) AS d
            // WHERE r <= 10.
            part.offeredColumns.push_back({r.alias, ColumnKind::Integer});
        } else {
            const ColumnInfo* c = p.checkColumn(*part.table, items[i].first);
            if (!c) return false;
            one = quoted(c->name);
            part.offeredColumns.push_back(*c);
        }
        part.columnsSql += one;
        part.columnsShape += one;
    }
    if (p.acceptWord("WHERE")) {
        // Checked against the table in FROM, which does not hold the rank names of this same
        // select. The depth starts at 0 again for each select.
        part.where = p.orExpr(*part.table, 0);
        if (!part.where) return false;
    }
    return true;
}

// Both clauses are optional; with neither present nothing is consumed and the call succeeds. ORDER
// BY must come before LIMIT.
bool parseOrderAndLimit(Parser& p, const TableInfo& table, std::vector<OrderItem>& order,
                        std::optional<Limit>& limit) {
    if (p.acceptWord("ORDER")) {
        if (!p.expectWord("BY")) return false;
        auto items = p.orderList(table);
        if (!items) return false;
        order = std::move(*items);
    }
    if (p.acceptWord("LIMIT")) {
        limit = p.limit();
        if (!limit) return false;
    }
    return true;
}

// Writes the part from left to right, a derived table before the outer condition. That order puts
// the inner parameters ahead of the outer ones, as their placeholders stand in the text.
void emitSelectPart(const SelectPart& part, Compiled& out) {
    if (part.parenthesised) {
        out.sql += "(";
        out.shape += "(";
    }
    out.sql += "SELECT " + part.columnsSql + " FROM ";
    out.shape += "SELECT " + part.columnsShape + " FROM ";
    if (part.derived) {
        out.sql += "(";
        out.shape += "(";
        emitSelectPart(*part.derived, out);
        out.sql += ") AS " + quoted(part.alias);
        out.shape += ") AS " + quoted(part.alias);
    } else {
        out.sql += quoted(part.table->name);
        out.shape += quoted(part.table->name);
    }
    if (part.where) emitWhere(*part.where, out);
    emitOrderAndLimit(part.order, part.limit, out);
    if (part.parenthesised) {
        out.sql += ")";
        out.shape += ")";
    }
}

// Reads all parts of a union before it writes any. A bare part cannot have its own order or limit
// before UNION; a parenthesised one can.
bool parseQuery(Parser& p, CompiledStatement& out) {
    std::vector<SelectPart> parts;
    std::vector<bool> unionAll;
    do {
        if (!parts.empty()) {
            bool all = p.acceptWord("ALL");
            // DISTINCT is accepted but not passed on, since a plain UNION already removes
            // duplicates.
            if (!all) p.acceptWord("DISTINCT");
            unionAll.push_back(all);
        }
        SelectPart part;
        if (p.acceptSymbol("(")) {
            part.parenthesised = true;
            if (!parseSelectCore(p, part)) return false;
            if (!parseOrderAndLimit(p, *part.table, part.order, part.limit)) return false;
            if (!p.expectSymbol(")")) return false;
        } else if (!parseSelectCore(p, part)) {
            return false;
        }
        parts.push_back(std::move(part));
    } while (p.acceptWord("UNION"));

    std::vector<OrderItem> order;
    std::optional<Limit> limit;
    // Applies to the whole result. In a union the order columns are looked up in the table of the
    // first part.
    if (!parseOrderAndLimit(p, *parts.front().table, order, limit)) return false;

    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            // unionAll has one entry fewer than parts: entry i - 1 describes the joint before part
            // i.
            const char* u = unionAll[i - 1] ? " UNION ALL " : " UNION ";
            out.sql += u;
            out.shape += u;
        }
        emitSelectPart(parts[i], out);
    }
    emitOrderAndLimit(order, limit, out);
    out.returnsRows = true;
    return true;
}

// Writes to out while reading, so a failure leaves it half filled; compileStatement() then drops
// it.
bool parseInsert(Parser& p, CompiledStatement& out) {
    if (!p.expectWord("INSERT") || !p.expectWord("INTO")) return false;
    const TableInfo* table = p.table();
    if (!table || !p.expectSymbol("(")) return false;
    std::vector<const ColumnInfo*> columns;
    do {
        const ColumnInfo* c = p.column(*table);
        if (!c) return false;
        columns.push_back(c);
    } while (p.acceptSymbol(","));
    if (!p.expectSymbol(")") || !p.expectWord("VALUES")) return false;

    std::string head = "INSERT INTO " + quoted(table->name) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) head += ",";
        head += quoted(columns[i]->name);
    }
    head += ") VALUES ";
    out.sql = head;
    out.shape = head;
    // Rows of equal shape count once: VALUES (1,'a'),(2,'b') and a list of a hundred such rows
    // both have the shape (N,S). The number of rows goes to repeats instead.
    std::set<std::string> rowShapes;
    size_t rows = 0;
    do {
        if (!p.expectSymbol("(")) return false;
        std::string rowSql = "(";
        std::string rowShape = "(";
        // Every row must have exactly one value per column: a short row fails at the missing
        // comma, a long one at the closing parenthesis.
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i && !p.expectSymbol(",")) return false;
            auto v = p.literal(true);
            if (!v) return false;
            if (i) {
                rowSql += ",";
                rowShape += ",";
            }
            rowSql += "?";
            rowShape.push_back(kindChar(*v));
            out.params.push_back(bindValue(*v));
            out.columns.push_back(columns[i]->name);
        }
        if (!p.expectSymbol(")")) return false;
        // Tests the count before raising it, so the first row gets no comma.
        if (rows++) out.sql += ",";
        out.sql += rowSql + ")";
        rowShapes.insert(rowShape + ")");
    } while (p.acceptSymbol(","));
    out.repeats = std::max(out.repeats, rows);
    CompiledStatement::Insert insert{table->name, {}, rows, false};
    for (const ColumnInfo* c : columns) insert.columns.push_back(c->name);
    out.insert = std::move(insert);
    bool firstRow = true;
    // The set is sorted, so the order in which rows with and without NULL appear does not change
    // the shape.
    for (const auto& r : rowShapes) {
        if (!firstRow) out.shape += ",";
        out.shape += r;
        firstRow = false;
    }

    if (p.acceptWord("ON")) {
        if (!p.expectWord("DUPLICATE") || !p.expectWord("KEY") || !p.expectWord("UPDATE")) {
            return false;
        }
        out.sql += " ON DUPLICATE KEY UPDATE ";
        out.shape += " ON DUPLICATE KEY UPDATE ";
        // The insert record was stored above with this flag false; it turns true only with this
        // clause.
        out.insert->upsert = true;
        bool first = true;
        do {
            const ColumnInfo* c = p.column(*table);
            if (!c || !p.expectSymbol("=")) return false;
            std::string one = quoted(c->name) + "=";
            if (!first) {
                out.sql += ",";
                out.shape += ",";
            }
            first = false;
            // VALUES(column) refers to the value the row would have inserted. It holds no literal,
            // so it adds no parameter and stands in the shape in full.
            if (p.acceptWord("VALUES")) {
                if (!p.expectSymbol("(")) return false;
                const ColumnInfo* ref = p.column(*table);
                if (!ref || !p.expectSymbol(")")) return false;
                one += "VALUES(" + quoted(ref->name) + ")";
                out.sql += one;
                out.shape += one;
            } else {
                auto v = p.literal(true);
                if (!v) return false;
                out.sql += one + "?";
                out.shape += one + kindChar(*v);
                out.params.push_back(bindValue(*v));
                // The prefix tells an assigned value from one that is inserted or compared under
                // the plain column name.
                out.columns.push_back("SET " + c->name);
            }
        } while (p.acceptSymbol(","));
    }
    return true;
}

// The condition after WHERE of an UPDATE or DELETE and its optional LIMIT
// count.
bool parseWhereAndCount(Parser& p, const TableInfo& table, CompiledStatement& out) {
    auto where = p.orExpr(table, 0);
    if (!where) return false;
    emitWhere(*where, out);
    if (p.acceptWord("LIMIT")) {
        // Takes a count only, with no offset. In "LIMIT 5, 10" the comma is left over and
        // compileStatement() refuses the statement.
        auto n = p.count();
        if (!n) return false;
        out.sql += " LIMIT ?";
        out.shape += " LIMIT N";
        out.params.push_back(Param::ofInteger(*n));
        // The empty name keeps columns in step with params.
        out.columns.emplace_back();
        out.limits.push_back(*n);
    }
    return true;
}

bool parseUpdate(Parser& p, CompiledStatement& out) {
    if (!p.expectWord("UPDATE")) return false;
    const TableInfo* table = p.table();
    if (!table || !p.expectWord("SET")) return false;
    out.sql = "UPDATE " + quoted(table->name) + " SET ";
    out.shape = out.sql;
    bool first = true;
    // Assignments keep their written order in SQL and shape: SET a=1,b=NULL has the shape
    // `a`=N,`b`=U. Their parameters come before those of the condition, as in the text.
    do {
        const ColumnInfo* c = p.column(*table);
        if (!c || !p.expectSymbol("=")) return false;
        auto v = p.literal(true);
        if (!v) return false;
        if (!first) {
            out.sql += ",";
            out.shape += ",";
        }
        first = false;
        out.sql += quoted(c->name) + "=?";
        out.shape += quoted(c->name) + "=" + kindChar(*v);
        out.params.push_back(bindValue(*v));
        out.columns.push_back("SET " + c->name);
    } while (p.acceptSymbol(","));
    // WHERE is required, so an UPDATE without a condition is refused rather than run on the whole
    // table.
    return p.expectWord("WHERE") && parseWhereAndCount(p, *table, out);
}

bool parseDelete(Parser& p, CompiledStatement& out) {
    if (!p.expectWord("DELETE") || !p.expectWord("FROM")) return false;
    const TableInfo* table = p.table();
    // As for UPDATE, a DELETE without a condition is refused.
    if (!table || !p.expectWord("WHERE")) return false;
    out.sql = "DELETE FROM " + quoted(table->name);
    out.shape = out.sql;
    return parseWhereAndCount(p, *table, out);
}

}  // namespace

// Puts a backslash before the characters that LIKE treats specially, so 50%_a becomes 50\%\_a. The
// backslash itself is included, or one in the text would escape the character after it.
std::string likeLiteral(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Whole numbers that fit long long bind as integers, so "42" gives 42 and "-7" gives -7. Numbers
// with a dot, or too large, keep their digits as text, so nothing is rounded or cut off here.
Param numberParam(const std::string& text) {
    if (text.find('.') == std::string::npos) {
        long long v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && p == text.data() + text.size()) return Param::ofInteger(v);
    }
    return Param::ofNumberText(text);
}

// Compiles a bare condition; the SQL returned has no WHERE, which is left to the caller.
std::optional<Compiled> compileCondition(std::string_view fragment, const TableInfo& table,
                                         const NameResolver& names, std::string& error) {
    auto tokens = lexSql(fragment, error);
    if (!tokens) return std::nullopt;
    Parser p(std::move(*tokens), names, error);
    auto e = p.orExpr(table, 0);
    if (!e) return std::nullopt;
    // Parsing stops at the first token that does not continue the condition. Without this check
    // "a=1 b=2" would pass as a=1 and the rest would be dropped silently.
    if (!p.atEnd()) {
        p.fail("unexpected text after the condition");
        return std::nullopt;
    }
    Compiled out;
    emitExpr(*e, out.sql, out.params, out.columns);
    out.shape = shapeExpr(*e);
    out.repeats = largestList(*e);
    return out;
}

// Compiles a list such as "a DESC, b" without the words ORDER BY. There are no literals in it, so
// params and columns stay empty.
std::optional<Compiled> compileOrder(std::string_view order, const TableInfo& table,
                                     const NameResolver& names, std::string& error) {
    auto tokens = lexSql(order, error);
    if (!tokens) return std::nullopt;
    Parser p(std::move(*tokens), names, error);
    auto items = p.orderList(table);
    if (!items) return std::nullopt;
    if (!p.atEnd()) {
        p.fail("unexpected text after the order");
        return std::nullopt;
    }
    Compiled out;
    emitOrder(*items, out);
    return out;
}

// The first token picks the parser for the statement, and kinds of statement not named here are
// refused. Each parser fills out only in part when it fails, so the result is returned only after
// the end of the text has been checked.
std::optional<CompiledStatement> compileStatement(std::string_view sql, const NameResolver& names,
                                                  std::string& error) {
    auto tokens = lexSql(sql, error);
    if (!tokens) return std::nullopt;
    Parser p(std::move(*tokens), names, error);
    CompiledStatement out;
    bool ok = false;
    // A query may also open with a parenthesis, as in (SELECT ...) UNION (SELECT ...).
    if (p.isWord("SELECT") || p.isSymbol("(")) {
        ok = parseQuery(p, out);
    } else if (p.isWord("INSERT")) {
        ok = parseInsert(p, out);
    } else if (p.isWord("UPDATE")) {
        ok = parseUpdate(p, out);
    } else if (p.isWord("DELETE")) {
        ok = parseDelete(p, out);
    } else {
        p.fail("not a statement that is accepted");
    }
    if (!ok) return std::nullopt;
    // One closing semicolon is allowed; a second one, or any text after it, fails the check below.
    p.acceptSymbol(";");
    if (!p.atEnd()) {
        p.fail("only one statement is accepted");
        return std::nullopt;
    }
    return out;
}

}  // namespace tableserver
