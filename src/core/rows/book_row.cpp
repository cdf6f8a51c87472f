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
    for (const auto& b : parseRows<BookRecord>(rows)) books[std::to_string(b.no)] = 1;
    return books;
}

}  // namespace game
