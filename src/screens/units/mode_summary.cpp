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
    enterGrid(GridScreen::Summary, 25, "image/home/title_summary.png");
}

void ModeSummary::play(const platform::FrameEvent&) {
    if (mode == 1) {
        loadUnits();
        mode = 2;
    } else if (mode == 2) {
        mode = 3;
        build();
    }
}

void ModeSummary::build() {
    resetViewB(*headerTexts_);
    grid_->y = dy_;
    GridBuild setup;
    setup.screen = GridScreen::Summary;
    setup.sortKey = sortKeyAt(sortCase);
    setup.layer = grid_;
    setup.statusLayer = gm.status_view();
    const PartyList parties = game.state.PARTY.value_or(PartyList{});
    setup.facts = [&parties](const UnitRecord& u) {
        GridUnitFacts f;
        f.inAnyParty = partySetCheck(u.index, parties);
        return f;
    };
    setup.onTap = [this](const GridPiece& p) { openCard(p.position); };
    pieces_ = buildGrid(*this, unitList, setup);
    lockShown.clear();
    const auto& lock = *game.state.LOCK;
    for (const GridPiece& p : pieces_) lockShown[p.index] = lock.contains(std::to_string(p.index));
    drawUnitCount(*this, *headerTexts_, game.state.UNITS.size());
    gm.nowLoadingGroup().stopFunc();
}

void ModeSummary::layCatcher() {
    auto rect = popup_->newRect(160, 240, 320, 480);
    rect->alpha = 0;
    rect->isHitTestable = true;
    rect->toBack();
    rect->name = "swipe";
    auto drag = std::make_shared<PartyDrag>();
    auto used = std::make_shared<bool>(false);
    rect->addTouchListener([this, drag, used](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began) drag->mark = 0;
        if (e.phase == platform::TouchPhase::Moved) drag->move(e.x, e.xStart);
        if (e.phase == platform::TouchPhase::Ended && drag->mark != 0 && !*used) {
            const auto next = swipeTarget(listIndex, drag->mark, static_cast<int>(unitList.size()));
            if (next) {
                *used = true;
                closeCard();
                openCard(*next);
            }
        }
        return true;
    });
}

void ModeSummary::openCard(int position) {
    if (position < 1 || position > static_cast<int>(unitList.size())) return;
    listIndex = position;
    const std::string index =
        std::to_string(unitList[static_cast<std::size_t>(position - 1)].index);
    statusData = makeParams(game.platform.random(), "player", game.state.UNITS, index);
    if (!statusData) return;
    layCatcher();
    makeStatusWindow(*this, *statusData, gm.status_view(), StatusMode::Summary,
                     [this] { closeCard(); });
}

void ModeSummary::closeCard() {
    if (statusData && listIndex >= 1 && listIndex <= static_cast<int>(pieces_.size())) {
        const GridPiece& p = pieces_[static_cast<std::size_t>(listIndex - 1)];
        const std::string key = std::to_string(p.index);
        const bool locked = game.state.LOCK && game.state.LOCK->contains(key);
        bool& shown = lockShown[p.index];
        if (locked != shown) {
            if (locked) {
                drawLockKey(*this, *grid_, p.x, p.y)->name = "lock_" + key;
            } else {
                std::vector<platform::ObjectPtr> gone;
                for (const auto& c : grid_->children())
                    if (c->name == "lock_" + key) gone.push_back(c);
                for (auto& c : gone) c->removeSelf();
            }
            shown = locked;
            writeLock(game);
        }
    }
    statusData.reset();
    resetViewB(*popup_);
    resetViewB(*gm.status_view());
}

void ModeSummary::final() {
    leaveGrid();
    pieces_.clear();
    statusData.reset();
}

}  // namespace game
