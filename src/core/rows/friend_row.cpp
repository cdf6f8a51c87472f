#include "core/rows/friend_row.h"

namespace game {

const RowDescriptor<FriendRecord>& FriendRecord::rowDescriptor() {
    using R = FriendRecord;
    static const RowDescriptor<R> d{"friends",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("ida", &R::ida),
                                        integerColumn("idb", &R::idb),
                                        integerColumn("case", &R::case_),
                                        integerColumn("send", &R::send),
                                    }};
    return d;
}

}  // namespace game
