/*
 * Changes the player's units and book in memory first and then sends the matching writes. Adding
 * runs from takeUnits, which hands out serials, through a paid chain of insert and counter save,
 * to an effect that sends the book rows and calls back. Removing follows the same pattern with one
 * delete step. The insert and delete steps are also open to other chains, which must then save
 * `unitindex` and send the books themselves.
 */
#include "rules/unit_collection.h"

#include <algorithm>
#include <utility>

#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/rows/book_row.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "platform/log.h"

namespace game {

namespace {

// UNITS and BOOKS are keyed by decimal text, so lookups and writes on them must go through the
// same form.
std::string number(std::int64_t n) {
    return std::to_string(n);
}

// One key set per serial, in the order given, so the rows named beside a statement match the units
// it writes.
std::vector<FieldList> unitRows(std::int64_t aid, const std::vector<std::int64_t>& indexes) {
    std::vector<FieldList> rows;
    for (std::int64_t index : indexes) rows.push_back({{"mid", aid}, {"index", index}});
    return rows;
}

std::vector<std::int64_t> indexesOf(const std::vector<UnitRecord>& units) {
    std::vector<std::int64_t> out;
    for (const auto& u : units) out.push_back(u.index);
    return out;
}

}  // namespace

ChainStep unitsInsertStep(std::int64_t aid, const std::vector<UnitRecord>& units) {
    return ChainStep::insert("units", unitsInsertStatement(aid, units),
                             unitRows(aid, indexesOf(units)));
}

ChainStep unitsDeleteStep(std::int64_t aid, const std::vector<std::int64_t>& indexes) {
    return ChainStep::remove("units", unitsDeleteStatement(aid, indexes), unitRows(aid, indexes));
}

TakenUnits takeUnits(PlayState& s, std::vector<UnitRecord>& list) {
    TakenUnits out;
    if (!s.PLAYERS) return out;
    for (UnitRecord& entry : list) {
        if (entry.no <= 0) continue;
        // With `unitindex` at 7 and entries numbered 5, 0 and 5, the first and third get serials 7
        // and 8, the second gets none, and the counter ends at 9.
        entry.index = s.PLAYERS->unitindex++;
        entry.mid = s.AID;
        s.UNITS[number(entry.index)] = entry;
        out.units.push_back(entry);
        const std::string book = number(entry.no);
        // The mark is set at once, so a second unit of the same character in one list is not
        // reported as new again.
        if (!s.BOOKS.count(book)) {
            s.BOOKS[book] = 1;
            out.newBooks.push_back(entry.no);
        }
    }
    return out;
}

void addUnit(View& view, std::vector<UnitRecord>& list, std::function<void()> callback) {
    if (list.empty()) return;
    Game& g = view.game;
    PlayState& s = g.state;
    if (!s.PLAYERS) {
        platform::logError("no player loaded: no unit added");
        return;
    }
    // Must be read before takeUnits moves the counter on; the save step is given both the new and
    // the old value.
    const std::int64_t oldIndex = s.PLAYERS->unitindex;
    auto [added, newBooks] = takeUnits(s, list);
    if (added.empty()) {
        if (callback) callback();
        return;
    }
    g.gm().nowLoadingGroup().playFunc();

    // The serial is saved only once its units stand, so a failed insert
    // neither loses units nor uses up serials.
    PaidChain chain{"addUnit"};
    chain.steps.push_back(unitsInsertStep(s.AID, added));
    chain.steps.push_back(ChainStep::save("players", {{"id", s.AID}},
                                          rowValues(*s.PLAYERS, {"unitindex"}),
                                          {{"unitindex", oldIndex}}));
    // Holds the game and not the view, so the effect does not depend on the starting view still
    // standing.
    chain.effects.push_back([&g, newBooks = std::move(newBooks), callback = std::move(callback)] {
        g.gm().nowLoadingGroup().stopFunc();
        addBooks(g, newBooks);
        if (callback) callback();
    });
    g.paidChains.run(std::move(chain));
}

void removeUnit(View& view, const std::vector<std::int64_t>& indexes,
                std::function<void()> callback) {
    if (indexes.empty()) return;
    Game& g = view.game;
    // An index that is not in UNITS is no error here: the erase does nothing and the delete step
    // still names its row.
    for (std::int64_t index : indexes) g.state.UNITS.erase(number(index));
    g.gm().nowLoadingGroup().playFunc();
    PaidChain chain{"removeUnit"};
    chain.steps.push_back(unitsDeleteStep(g.state.AID, indexes));
    chain.effects.push_back([&g, callback = std::move(callback)] {
        g.gm().nowLoadingGroup().stopFunc();
        if (callback) callback();
    });
    g.paidChains.run(std::move(chain));
}

void addBooks(Game& game, const std::vector<std::int64_t>& numbers) {
    if (numbers.empty()) return;
    game.remote.getDBsql("books", booksInsertStatement(game.state.AID, numbers),
                         [&game](const HttpResult& result) {
                             const ReplyKind kind = classifyReply(result).kind;
                             if (kind != ReplyKind::TransportError && kind != ReplyKind::Miss)
                                 return;
                             // The view is asked for when the reply comes, since the one shown at
                             // the time of sending may have changed by then.
                             if (View* now = game.gm().nowView()) {
                                 NetworkErrorMessage(*now);
                             } else {
                                 platform::logError("the book rows failed with no view to alert");
                             }
                         });
}

}  // namespace game
