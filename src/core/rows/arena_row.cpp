/*
 * Maps the columns of `battles` onto ArenaRecord through one descriptor, built on the first call
 * and shared by reference from then on.
 */
#include "core/rows/arena_row.h"

namespace game {

const RowDescriptor<ArenaRecord>& ArenaRecord::rowDescriptor() {
    using R = ArenaRecord;
    // The texts are the database's column names and must match them exactly; `class` pairs with
    // class_ because the plain word is reserved in C++.
    static const RowDescriptor<R> d{"battles",
                                    {
                                        textColumn("id", &R::id),
                                        integerColumn("class", &R::class_),
                                        integerColumn("win", &R::win),
                                        integerColumn("winpt", &R::winpt),
                                        integerColumn("total", &R::total),
                                        textColumn("battleid", &R::battleid),
                                        integerColumn("affirmation", &R::affirmation),
                                        integerColumn("interval", &R::interval),
                                    }};
    return d;
}

}  // namespace game
