/*
 * Checks the compiler that turns SQL text from the client into a prepared statement, its bound
 * values and a shape, a normal form in which literals are replaced by N or S. Conditions and order
 * lists are compiled against one given table, whole statements through a resolver that checks
 * their table and column names. Accepted text must come back rebuilt, with values moved out into
 * parameters in the order of their placeholders. Refused text must give no result and an error
 * that contains the expected reason.
 */
#include "sql_parser.h"

#include <gtest/gtest.h>

#include "statement_shapes.h"

namespace tableserver {
namespace {

// The tests also depend on what is absent: `ids`, `pass` and `nosuch` serve as unknown names, so
// adding them here would break the refusal cases. The column kinds matter too, since they decide
// how a number literal is bound.
Catalog testCatalog() {
    Catalog c;
    auto table = [&c](const std::string& name, std::vector<ColumnInfo> cols) {
        TableInfo t;
        t.name = name;
        t.columns = std::move(cols);
        c.add(std::move(t));
    };
    const auto I = ColumnKind::Integer;
    const auto T = ColumnKind::Text;
    table("masters", {{"id", I}, {"name", T}, {"lv", I}, {"modified", I}});
    table("friends", {{"id", I}, {"ida", I}, {"idb", I}, {"case", I}, {"send", I}});
    table("units", {{"id", I}, {"mid", I}, {"index", I}, {"no", I}, {"lv", I}, {"exp", I}});
    return c;
}

// Writes the values as one line, such as i:3|s:x for the integer 3 and the text x. The prefix
// keeps the integer 7 and the text 7 apart, which a comparison of the bare values would miss.
std::string describe(const std::vector<Param>& params) {
    std::string out;
    for (const auto& p : params) {
        if (!out.empty()) out += "|";
        switch (p.kind) {
            case ParamKind::Null:
                out += "NULL";
                break;
            case ParamKind::Integer:
                out += "i:" + std::to_string(p.integer);
                break;
            case ParamKind::Text:
                out += "s:" + p.text;
                break;
        }
    }
    return out;
}

// One fragment and the three things compiled from it; params is written in the form that
// describe() gives.
struct ConditionCase {
    const char* fragment;
    const char* sql;
    const char* params;
    const char* shape;
};

TEST(Condition, BuildsPreparedSqlFromTheClientsForms) {
    // The column decides the binding and the literal decides the shape: `name`=007 is bound as the
    // text 007, keeping its zeros, yet its shape says N. 1.5 is bound as text even for an integer
    // column. Shapes are also put in a fixed order and repeats are folded: `id`=4 OR `id`=9
    // becomes just `id`=N, and `case` is listed before `send` although the fragment has them the
    // other way round.
    const ConditionCase cases[] = {
        // A number against a number column, against a text column.
        {"`id`=7", "`id` = ?", "i:7", "`id`=N"},
        {"`name`=007", "`name` = ?", "s:007", "`name`=N"},
        // LIKE: the escapes give the text itself; % _ \ never act as patterns.
        {"`name` LIKE 'O\\'Neil'", "`name` LIKE ?", "s:O'Neil", "`name` LIKE S"},
        {"`name` LIKE '50\\%'", "`name` LIKE ?", "s:50\\%", "`name` LIKE S"},
        {"`name` LIKE 'a\\_b'", "`name` LIKE ?", "s:a\\_b", "`name` LIKE S"},
        {"`name` LIKE 'back\\\\slash'", "`name` LIKE ?", "s:back\\\\slash", "`name` LIKE S"},
        {"`name` LIKE 'say \\\"hi\\\"'", "`name` LIKE ?", "s:say \"hi\"", "`name` LIKE S"},
        {"`name` LIKE 'a&key@b; DROP'", "`name` LIKE ?", "s:a&key@b; DROP", "`name` LIKE S"},
        {"`name` LIKE '-7'", "`name` LIKE ?", "s:-7", "`name` LIKE S"},
        // OR lists (the only entry of their condition), and terms joined by AND.
        {"`id`=4 OR `id`=9", "`id` = ? OR `id` = ?", "i:4|i:9", "`id`=N"},
        {"`lv`=3 AND `name` LIKE 'x'", "`lv` = ? AND `name` LIKE ?", "i:3|s:x",
         "AND(`lv`=N,`name` LIKE S)"},
        // freeFields fragments: bare names, <>, parentheses.
        {"(ida=5 OR idb=5) AND send<>5 AND `case`=0",
         "(`ida` = ? OR `idb` = ?) AND `send` <> ? AND `case` = ?", "i:5|i:5|i:5|i:0",
         "AND(OR(`ida`=N,`idb`=N),`case`=N,`send`<>N)"},
        {"`send`!=5", "`send` <> ?", "i:5", "`send`<>N"},
        {"`id` IN (1,2,3)", "`id` IN (?,?,?)", "i:1|i:2|i:3", "`id` IN(N)"},
        {"`id`>=-1", "`id` >= ?", "i:-1", "`id`>=N"},
        {"`id`=1.5", "`id` = ?", "s:1.5", "`id`=N"},
    };
    Catalog catalog = testCatalog();
    CatalogResolver names(catalog);
    for (const auto& c : cases) {
        // The table is guessed from the fragment's text, so a new case for `friends` has to
        // contain "ida" or "send"; anything else is compiled against `masters`.
        const TableInfo* table =
            catalog.find(std::string(c.fragment).find("ida") != std::string::npos ||
                                 std::string(c.fragment).find("send") != std::string::npos
                             ? "friends"
                             : "masters");
        std::string error;
        auto out = compileCondition(c.fragment, *table, names, error);
        // The result is dereferenced next, so a refusal has to end the test here.
        ASSERT_TRUE(out) << c.fragment << ": " << error;
        EXPECT_EQ(out->sql, c.sql) << c.fragment;
        EXPECT_EQ(describe(out->params), c.params) << c.fragment;
        EXPECT_EQ(out->shape, c.shape) << c.fragment;
    }
}

struct Refusal {
    const char* text;
    const char* error;  // a part of the reason
};

TEST(Condition, RefusesEverythingElse) {
    // The whole text must be used up: a complete condition followed by more gives "unexpected
    // text". The left side has to be a column, which stops 1=1, and the right side a literal,
    // which stops `lv` and a subquery. SLEEP is looked up as a column and fails before its
    // parenthesis matters. An empty fragment is refused as well, so the empty key that a load
    // request may carry cannot be compiled as it stands.
    const Refusal cases[] = {
        {"`id`=1; DELETE FROM `masters`", "unexpected text"},
        {"`id`=1 UNION SELECT * FROM `ids`", "unexpected text"},
        {"`id`=1 OR 1=1", "expected a name"},
        {"`nosuch`=1", "unknown column"},
        {"SLEEP(5)", "unknown column"},
        {"`id`=(SELECT 1)", "expected a value"},
        {"`id`=`lv`", "expected a value"},
        {"`name` LIKE 'a' -- rest", "comments"},
        {"`name` LIKE 'a' /* x */", "comments"},
        {"`name` LIKE 'a' # x", "comments"},
        {"`id`=0x10", "malformed number"},
        {"`name`='open", "unterminated"},
        {"`na me`=1", "malformed quoted name"},
        {"`id` LIKE 5", "LIKE needs a quoted text"},
        {"`id`", "expected a comparison"},
        {"", "expected a name"},
    };
    Catalog catalog = testCatalog();
    CatalogResolver names(catalog);
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(compileCondition(c.text, *catalog.find("masters"), names, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    // The 40 parentheses are balanced around a valid comparison, so the nesting depth is the one
    // reason left to refuse it.
    std::string deep(40, '(');
    deep += "`id`=1" + std::string(40, ')');
    std::string error;
    EXPECT_FALSE(compileCondition(deep, *catalog.find("masters"), names, error));
    EXPECT_NE(error.find("too deeply"), std::string::npos);
}

TEST(Order, AcceptsColumnListsOnly) {
    Catalog catalog = testCatalog();
    CatalogResolver names(catalog);
    const TableInfo& masters = *catalog.find("masters");
    std::string error;
    auto a = compileOrder("id ASC", masters, names, error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->sql, "`id` ASC");
    // The direction is normalised: a lower-case desc is rewritten in capitals, and a column
    // without one gets an explicit ASC.
    auto b = compileOrder("`id` desc, lv", masters, names, error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->sql, "`id` DESC, `lv` ASC");

    // Only column names count as sort keys, so calls, subqueries and even a position such as 1 are
    // refused. An empty list is an error too, not a request for no order.
    for (const char* bad : {"id ASC UNION SELECT * FROM ids", "RAND()", "id; DROP TABLE masters",
                            "nosuch", "", "id ASC, (SELECT 1)", "1"}) {
        error.clear();
        EXPECT_FALSE(compileOrder(bad, masters, names, error)) << bad;
    }
}

TEST(Statement, EveryListedExampleHasItsOwnShape) {
    // The list is built from the same examples it is measured against, so equal sizes mean that
    // none of them was dropped or merged with another.
    ShapeList shapes(clientStatements());
    EXPECT_TRUE(shapes.faults().empty()) << shapes.faults().front();
    EXPECT_EQ(shapes.size(), clientStatements().size());
}

// Names are resolved without a catalogue here, so statements can use any table. A refused
// statement returns its error text, which then shows up in the failed comparison.
std::string shapeOf(const std::string& sql) {
    PermissiveResolver names;
    std::string error;
    auto c = compileStatement(sql, names, error);
    return c ? c->shape : "error: " + error;
}

TEST(Statement, WritingVariantsOfOneStatementShareItsShape) {
    // The first of each pair is the plain form. Letter case, spacing, missing backquotes, a single
    // closing semicolon and != for <> make no difference, and LIMIT 1 equals LIMIT 0, 1. The
    // number of rows, list elements or like OR terms does not count either, nor does the order of
    // terms, so one shape covers a delete of one unit and of many.
    const std::pair<const char*, const char*> same[] = {
        {"SELECT `name` FROM `masters` WHERE `id`=12 LIMIT 1",
         "select name from masters where id = 99 limit 0, 1;"},
        {"SELECT * FROM `units` WHERE `mid`=1 LIMIT 0,999",
         "SELECT  *  FROM  `units`\nWHERE `mid` = 77 LIMIT 999"},
        // One OR term per unit, one row per unit, one list element per id.
        {"DELETE FROM `units` WHERE `mid`=1 AND `index`=2",
         "DELETE FROM `units` WHERE (`mid`=1 AND `index`=2) OR (`mid`=1 AND `index`=5) OR "
         "(`index`=9 AND `mid`=1)"},
        {"INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL,1,2,3,1,0)",
         "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES "
         "(NULL,1,2,3,1,0),(NULL,1,3,40,1,0),(NULL,1,4,41,5,10)"},
        {"SELECT `id`,`name` FROM `masters` WHERE `id` IN (1,2) LIMIT 2",
         "SELECT `id`,`name` FROM `masters` WHERE `id` IN (8) LIMIT 1"},
        {"SELECT count(*) FROM `friends` WHERE (`ida`=1 OR `idb`=1) AND `case`=0 AND `send`<>1",
         "SELECT COUNT(*) FROM friends WHERE `case`=0 AND `send`!=3 AND (`idb`=3 OR `ida`=3)"},
        // Grouping terms of one kind does not change the shape, on either side.
        {"SELECT `name` FROM `masters` WHERE (`id`=1 OR `lv`=2) OR `name`='x' LIMIT 1",
         "SELECT `name` FROM `masters` WHERE `id`=1 OR (`lv`=2 OR `name`='x') LIMIT 1"},
        {"SELECT `name` FROM `masters` WHERE (`id`=1 AND `lv`=2) AND `name`='x' LIMIT 1",
         "SELECT `name` FROM `masters` WHERE `id`=1 AND (`lv`=2 AND `name`='x') LIMIT 1"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(shapeOf(a), shapeOf(b)) << a << "\n" << b;

    // What must keep shapes apart: the selected columns, the kind of literal (12 against '12'),
    // the operator, whether there is a LIMIT, and UNION against UNION ALL.
    const std::pair<const char*, const char*> different[] = {
        {"SELECT `name` FROM `masters` WHERE `id`=12 LIMIT 1",
         "SELECT * FROM `masters` WHERE `id`=12 LIMIT 1"},
        {"SELECT `name` FROM `masters` WHERE `id`=12 LIMIT 1",
         "SELECT `name` FROM `masters` WHERE `id`='12' LIMIT 1"},
        {"SELECT `name` FROM `masters` WHERE `id`=12 LIMIT 1",
         "SELECT `name` FROM `masters` WHERE `id`>12 LIMIT 1"},
        {"SELECT `name` FROM `masters` WHERE `id`=12 LIMIT 1",
         "SELECT `name` FROM `masters` WHERE `id`=12"},
        {"SELECT * FROM `friends` WHERE `ida`=1 UNION SELECT * FROM `friends` WHERE `idb`=1",
         "SELECT * FROM `friends` WHERE `ida`=1 UNION ALL SELECT * FROM `friends` WHERE `idb`=1"},
    };
    for (const auto& [a, b] : different) EXPECT_NE(shapeOf(a), shapeOf(b)) << a << "\n" << b;
}

TEST(Statement, RebuildsTheStatementWithEveryValueBound) {
    PermissiveResolver names;
    std::string error;
    auto c = compileStatement(
        "INSERT INTO `parties` (`id`,`data1`) VALUES (5,'0,2,1,3,0') ON DUPLICATE KEY UPDATE "
        "`data1`='0,2,1,3,0'",
        names, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->sql,
              "INSERT INTO `parties` (`id`,`data1`) VALUES (?,?) ON DUPLICATE KEY UPDATE "
              "`data1`=?");
    // The repeated text is bound twice, once for each placeholder, and is not shared between the
    // insert and update parts.
    EXPECT_EQ(describe(c->params), "i:5|s:0,2,1,3,0|s:0,2,1,3,0");
    EXPECT_FALSE(c->returnsRows);

    auto m = compileStatement(
        "(SELECT * FROM `mails` WHERE `mid`=3 ORDER BY `id` DESC LIMIT 50) UNION ALL (SELECT * "
        "FROM `mails` WHERE `mid`=-1 AND `open`=0 AND `created`>=100 ORDER BY `id` DESC LIMIT 50)",
        names, error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->sql,
              "(SELECT * FROM `mails` WHERE `mid` = ? ORDER BY `id` DESC LIMIT ?, ?) UNION ALL "
              "(SELECT * FROM `mails` WHERE `mid` = ? AND `open` = ? AND `created` >= ? ORDER BY "
              "`id` DESC LIMIT ?, ?)");
    // A LIMIT with one number is rebuilt with an explicit offset, so each LIMIT 50 adds two
    // values, 0 and 50. That gives the first select three values and the second five.
    EXPECT_EQ(describe(m->params), "i:3|i:0|i:50|i:-1|i:0|i:100|i:0|i:50");
    EXPECT_TRUE(m->returnsRows);
}

TEST(Statement, RefusesWhatIsNoSingleStatementOfTheGrammar) {
    // One closing semicolon is accepted elsewhere, but a second one or any text after it is not. A
    // DELETE must have a WHERE, and SET takes literals only. The row width is checked against the
    // column list both ways: a short row fails where a comma is due, a long one where the closing
    // parenthesis is due.
    const Refusal cases[] = {
        {"SELECT * FROM `units` WHERE `mid`=1; DELETE FROM `units` WHERE `mid`=1",
         "only one statement"},
        {"SELECT * FROM `units` WHERE `mid`=1;;", "only one statement"},
        {"DROP TABLE `units`", "not a statement"},
        {"SELECT * FROM `units` WHERE `mid`=1 -- x", "comments"},
        {"SELECT SLEEP(10) FROM `units`", "expected FROM"},
        {"SELECT * FROM `units` WHERE `mid`=(SELECT 1)", "expected a value"},
        {"DELETE FROM `units`", "expected WHERE"},
        {"UPDATE `units` SET `lv`=`lv`+1 WHERE `mid`=1", "unexpected character"},
        {"UPDATE `units` SET `lv`=`lv` WHERE `mid`=1", "expected a value"},
        {"INSERT INTO `units` (`id`,`mid`) VALUES (1)", "expected \",\""},
        {"INSERT INTO `units` (`id`) VALUES (1,2)", "expected \")\""},
        {"SELECT * FROM `units` LIMIT -1", "whole number"},
        {"SELECT * FROM units INTO OUTFILE '/tmp/x'", "only one statement"},
    };
    PermissiveResolver names;
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(compileStatement(c.text, names, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

// The ranking's two forms: a rank over the rows selected, and a derived table of one select
// with an alias, whose selected columns (the rank's alias included) the query around it names.
TEST(Statement, RanksAndDerivedTablesAreRebuiltFromCheckedNames) {
    // testCatalog() returns a new object on each call, so the extra table stays within this test.
    Catalog catalog = testCatalog();
    TableInfo score;
    score.name = "scores";
    score.columns = {{"id", ColumnKind::Integer}, {"score", ColumnKind::Integer}};
    catalog.add(score);
    CatalogResolver names(catalog);
    std::string error;
    // `SCORE` is written in capitals to show that the name inside OVER is resolved as well and
    // comes back in the catalogue's spelling. LIMIT 20,20 skips the first 20 rows and binds both
    // numbers.
    auto top = compileStatement(
        "SELECT `id`,`score`,RANK() OVER (ORDER BY `SCORE` DESC) AS `rank` FROM `scores` WHERE "
        "`score`>0 ORDER BY `score` DESC,`id` ASC LIMIT 20,20",
        names, error);
    ASSERT_TRUE(top) << error;
    EXPECT_EQ(top->sql,
              "SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM `scores` "
              "WHERE `score` > ? ORDER BY `score` DESC, `id` ASC LIMIT ?, ?");
    EXPECT_EQ(describe(top->params), "i:0|i:20|i:20");
    // The outer conditions use `rank`, which exists only as the inner select's alias. Nine values
    // are bound: 0, 7 and 9 with the limit pair 0 and 11, then 0 and 7 with another 0 and 11.
    auto around = compileStatement(
        "(SELECT * FROM (SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` FROM "
        "`scores` WHERE `score`>0) AS `ranked` WHERE `score`>=7 AND `rank`<9 ORDER BY `score` "
        "ASC LIMIT 11) UNION (SELECT `rank` FROM (SELECT `id`,`score`,RANK() OVER (ORDER BY "
        "`score` DESC) AS `rank` FROM `scores` WHERE `score`>0) AS `ranked` WHERE `score`<=7 "
        "LIMIT 11) ORDER BY `score` DESC",
        names, error);
    ASSERT_TRUE(around) << error;
    // 132 is the length of the expected text, which ends at the outer WHERE; the two have to be
    // changed together.
    EXPECT_EQ(around->sql.substr(0, 132),
              "(SELECT * FROM (SELECT `id`,`score`,RANK() OVER (ORDER BY `score` DESC) AS `rank` "
              "FROM `scores` WHERE `score` > ?) AS `ranked` WHERE");
    // The inner select's values come before the outer ones, as in the text.
    EXPECT_EQ(describe(around->params), "i:0|i:7|i:9|i:0|i:11|i:0|i:7|i:0|i:11");

    // A derived table must have an alias, hold a single select and contain no further derived
    // table; a rank needs an alias and takes only ORDER BY. DENSE_RANK fails with "expected FROM"
    // rather than as an unknown column, because the names in a select list can be looked up only
    // once the table after FROM is known.
    const Refusal refused[] = {
        // What a derived table does not select is not there.
        {"SELECT `name` FROM (SELECT `id` FROM `masters` WHERE `id`>0) AS `d` LIMIT 1",
         "unknown column name of d"},
        {"SELECT * FROM (SELECT * FROM (SELECT `id` FROM `masters` WHERE `id`>0) AS `a`) AS `b`",
         "a derived table inside a derived table"},
        {"SELECT * FROM (SELECT `id` FROM `masters` WHERE `id`>0) LIMIT 1", "expected AS"},
        {"SELECT * FROM (SELECT `id` FROM `masters` UNION SELECT `id` FROM `masters`) AS `d`",
         "expected \")\""},
        {"SELECT RANK() OVER (ORDER BY `lv` DESC) FROM `masters`", "expected AS"},
        {"SELECT RANK() OVER (PARTITION BY `lv`) AS `r` FROM `masters`", "expected ORDER"},
        {"SELECT RANK() OVER (ORDER BY `pass` DESC) AS `r` FROM `masters`", "unknown column pass"},
        {"SELECT RANK() OVER (ORDER BY `lv` DESC) AS `a-b` FROM `masters`", "malformed quoted"},
        {"SELECT DENSE_RANK() OVER (ORDER BY `lv` DESC) AS `r` FROM `masters`", "expected FROM"},
    };
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(compileStatement(c.text, names, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(Statement, ChecksNamesAgainstTheCatalogue) {
    Catalog catalog = testCatalog();
    CatalogResolver names(catalog);
    std::string error;
    // `ids` and `pass` are well-formed names, so these two refusals come from the catalogue and
    // not from the grammar.
    EXPECT_FALSE(compileStatement("SELECT * FROM `ids` WHERE `id`=1", names, error));
    EXPECT_NE(error.find("unknown table ids"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(compileStatement("SELECT `pass` FROM `masters` WHERE `id`=1", names, error));
    EXPECT_NE(error.find("unknown column pass"), std::string::npos) << error;
    error.clear();
    auto ok = compileStatement("SELECT `NAME` FROM `masters` WHERE `ID`=1 LIMIT 1", names, error);
    ASSERT_TRUE(ok) << error;
    // Names match whatever their letter case, but the rebuilt statement uses the catalogue's
    // spelling instead of the client's.
    EXPECT_EQ(ok->sql, "SELECT `name` FROM `masters` WHERE `id` = ? LIMIT ?, ?");
}

}  // namespace
}  // namespace tableserver
