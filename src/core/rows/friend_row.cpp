/*
 * Describes the pair rows of `friends` and builds the statements that list, count and delete them.
 * A player may stand in either `ida` or `idb`, so each statement here tests both columns.
 */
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

// The closing LIMIT covers the whole union, not its second half alone.
std::string friendListStatement(std::int64_t aid) {
    const std::string me = std::to_string(aid);
    return "SELECT * FROM `friends` WHERE `ida`=" + me +
           " AND `case`=1 UNION SELECT * FROM `friends` WHERE `idb`=" + me +
           " AND `case`=1 LIMIT 999";
}

// `send` holds the asker, so the last test drops the player's own requests. For player 7, a
// pending row with ida 3 and idb 7 counts when send is 3 but not when it is 7.
std::string friendRequestCountStatement(std::int64_t aid) {
    const std::string me = std::to_string(aid);
    return "SELECT count(*) FROM `friends` WHERE (`ida`=" + me + " OR `idb`=" + me +
           ") AND `case`=0 AND `send`<>" + me;
}

std::string friendApplicationsStatement(std::int64_t aid) {
    const std::string me = std::to_string(aid);
    return "SELECT * FROM `friends` WHERE `ida`=" + me +
           " AND `case`<2 UNION SELECT * FROM `friends` WHERE `idb`=" + me +
           " AND `case`<2 LIMIT 999";
}

// The test on the pair keeps a row id belonging to two other players from deleting anything.
std::string friendDeleteStatement(std::int64_t rowId, std::int64_t aid) {
    const std::string me = std::to_string(aid);
    return "DELETE FROM `friends` WHERE `id`=" + std::to_string(rowId) + " AND (`ida`=" + me +
           " OR `idb`=" + me + ")";
}

}  // namespace game
