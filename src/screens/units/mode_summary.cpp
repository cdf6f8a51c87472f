/*
 * Lists the player's units on a grid and opens a status card for the one tapped. build draws the
 * pieces and notes in lockShown which of them carry a key. The position of a tapped piece goes to
 * openCard, which lays a swipe catcher and the card; a swipe closes this card and opens its
 * neighbour's. closeCard is where a lock changed while the card was open reaches the grid and the
 * saved file, so a card must be closed before another opens.
 */
#include "screens/units/mode_summary.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/view_names.h"
#include "rules/party_rules.h"
#include "rules/status_card.h"

namespace game {

void ModeSummary::init(const Post&) {
    beginVisit(now);
    enterGrid(GridScreen::Summary, 25, "image/home/title_summary.png");
}

void ModeSummary::build() {
    resetViewB(*grid->headerTexts);
    grid->layer->y = grid->dy;
    GridBuild setup;
    setup.screen = GridScreen::Summary;
    setup.sortKey = sortKeyAt(grid->sortCase);
    setup.layer = grid->layer;
    setup.statusLayer = gm.status_view();
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    // Summary neither veils nor hides a piece, so party membership is the one fact it has to
    // supply.
    setup.facts = [&parties](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        return f;
    };
    setup.onTap = [this](const GridPiece& p) { openCard(p.position); };
    now->pieces = buildGrid(*this, grid->unitList, setup);
    now->lockShown.clear();
    // Dereferenced without a check, so LOCK must be loaded before build runs.
    const auto& lock = *game.state.LOCK;
    for (const GridPiece& p : now->pieces)
        now->lockShown[p.index] = lock.contains(std::to_string(p.index));
    drawUnitCount(*this, *grid->headerTexts, game.state.UNITS.size());
    gm.nowLoadingGroup().stopFunc();
}

void ModeSummary::layCatcher() {
    auto rect = grid->popup->newRect(160, 240, 320, 480);
    rect->alpha = 0;
    rect->isHitTestable = true;
    rect->toBack();
    rect->name = "swipe";
    auto drag = std::make_shared<PartyDrag>();
    // Shared by the copies of the listener: once a swipe has changed the card, this catcher does
    // nothing more, even if another end of touch arrives.
    auto used = std::make_shared<bool>(false);
    rect->addTouchListener([this, drag, used](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began) drag->mark = 0;
        if (e.phase == platform::TouchPhase::Moved) drag->move(e.x, e.xStart);
        if (e.phase == platform::TouchPhase::Ended && drag->mark != 0 && !*used) {
            const auto next =
                swipeTarget(now->listIndex, drag->mark, static_cast<int>(grid->unitList.size()));
            if (next) {
                *used = true;
                // closeCard has to come first: it finds the old card's piece through listIndex,
                // which openCard overwrites.
                closeCard();
                openCard(*next);
            }
        }
        return true;
    });
}

void ModeSummary::openCard(int position) {
    if (position < 1 || position > static_cast<int>(grid->unitList.size())) return;
    // Counts from 1, as the grid positions do. closeCard uses it on now->pieces, so the pieces and
    // unitList must keep the same order and length.
    now->listIndex = position;
    const std::string index =
        std::to_string(grid->unitList[static_cast<std::size_t>(position - 1)].index);
    now->statusData = makeParams(game.platform.random(), UnitType::player, game.state.UNITS, index);
    if (!now->statusData) return;
    layCatcher();
    makeStatusWindow(*this, *now->statusData, gm.status_view(), StatusMode::Summary,
                     [this] { closeCard(); });
}

// Compares the unit's present lock with what its piece shows. Only a difference redraws the key
// and writes the file, so looking at a card without changing the lock saves nothing.
void ModeSummary::closeCard() {
    if (now->statusData && now->listIndex >= 1 &&
        now->listIndex <= static_cast<int>(now->pieces.size())) {
        const GridPiece& p = now->pieces[static_cast<std::size_t>(now->listIndex - 1)];
        const std::string key = std::to_string(p.index);
        const bool locked = game.state.LOCK && game.state.LOCK->contains(key);
        bool& shown = now->lockShown[p.index];
        if (locked != shown) {
            if (locked) {
                drawLockKey(*this, *grid->layer, p.x, p.y)->name = "lock_" + key;
            } else {
                // The keys are collected first because removing a child while walking children()
                // would change the list being walked.
                std::vector<platform::ObjectPtr> gone;
                for (const auto& c : grid->layer->children())
                    if (c->name == "lock_" + key) gone.push_back(c);
                for (auto& c : gone) c->removeSelf();
            }
            shown = locked;
            writeLock(game);
        }
    }
    now->statusData.reset();
    resetViewB(*grid->popup);
    resetViewB(*gm.status_view());
}

void ModeSummary::final() {
    leaveGrid();
    now.reset();
}

}  // namespace game
