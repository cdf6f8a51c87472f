/*
 * Turns a change of diamonds into one row of values, then either saves it at once or hands it back
 * as a chain step. Both ways share the same values and empty id.
 */
#include "rules/diamond_log.h"

#include "core/game.h"
#include "platform/log.h"

namespace game {

DiamondLogRecord diamondLogRecord(const Game& game, DiamondLogCase logCase, std::int64_t qty) {
    const PlayState& s = game.state;
    return {.mid = s.AID,
            .qty = qty,
            .after = s.PLAYERS ? s.PLAYERS->diamond : 0,
            .case_ = static_cast<std::int64_t>(logCase),
            .created = s.TimeMaster};
}

namespace {
// An empty id makes a new row.
const FieldList kNewRow = {{"id", ""}};

FieldList logValues(const DiamondLogRecord& row) {
    // The member is case_ because case is a C++ keyword; the column has no underscore.
    return rowValues(row, {"mid", "qty", "after", "case", "created"});
}
}  // namespace

ChainStep diamondLogStep(const DiamondLogRecord& row) {
    return ChainStep::bestEffortSave("logs", kNewRow, logValues(row));
}

void diamondLog(Game& game, DiamondLogCase logCase, std::int64_t qty) {
    // Only a warning: the row is still saved, with a balance of 0.
    if (!game.state.PLAYERS) platform::logWarn("diamond log written with no player loaded");
    const DiamondLogRecord row = diamondLogRecord(game, logCase, qty);
    game.remote.saveDB("logs", kNewRow, logValues(row), nullptr, false);
}

}  // namespace game
