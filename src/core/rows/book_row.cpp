/*
 * Reads the player's book rows into a lookup by character number and builds the statements that
 * load and extend the book.
 */
#include "core/rows/book_row.h"

namespace game {

const RowDescriptor<BookRecord>& BookRecord::rowDescriptor() {
    using R = BookRecord;
    static const RowDescriptor<R> d{"books",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("mid", &R::mid),
                                        integerColumn("no", &R::no),
                                    }};
    return d;
}

std::map<std::string, int> booksFromRows(const platform::Json& rows) {
    std::map<std::string, int> books;
    // Rows repeating a `no` fall together on one key, so the map tells whether a character is in
    // the book, not how often.
    for (const auto& b : parseRows<BookRecord>(rows)) books[std::to_string(b.no)] = 1;
    return books;
}

std::string playerBooksStatement(std::int64_t aid) {
    return "SELECT * FROM `books` WHERE `mid`=" + std::to_string(aid) + " LIMIT 0,9999";
}

// Needs at least one number, since an empty list leaves VALUES without a row. For aid 7 and
// numbers 3 and 5 the rows are (NULL,7,3),(NULL,7,5).
std::string booksInsertStatement(std::int64_t aid, const std::vector<std::int64_t>& numbers) {
    std::string sql = "INSERT INTO `books` (`id`,`mid`,`no`) VALUES ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) sql += ",";
        sql += "(NULL," + std::to_string(aid) + "," + std::to_string(numbers[i]) + ")";
    }
    return sql;
}

}  // namespace game
