#include "core/rows/raid_score_row.h"

namespace game {

const RowDescriptor<RaidScoreRecord>& RaidScoreRecord::rowDescriptor() {
    using R = RaidScoreRecord;
    // Each event names its own table; this is the name the dump shows.
    static const RowDescriptor<R> d{"(score table)",
                                    {
                                        integerColumn("id", &R::id),
                                        integerColumn("win", &R::win),
                                        integerColumn("score", &R::score),
                                        integerColumn("gift", &R::gift),
                                        integerColumn("next", &R::next),
                                        integerColumn("nextLv", &R::nextLv),
                                    }};
    return d;
}

}  // namespace game
