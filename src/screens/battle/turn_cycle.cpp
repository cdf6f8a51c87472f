// The one switch between the battle's phases.

#include "screens/battle/turn_cycle.h"

#include <cassert>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/message_window.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "screens/battle/field_items.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

// Phases that end the battle. changeTurn refuses to leave them and turnStep does not overwrite
// them.
bool endPhase(BattlePhase phase) {
    return phase == BattlePhase::clear || phase == BattlePhase::gameover ||
           phase == BattlePhase::bossbrake;
}

}  // namespace

std::unique_ptr<TurnCycle> makeTurnCycle(ModeGame& screen) {
    return std::make_unique<TurnCycle>(screen);
}

// Drops the handle without cancelling the slide, so that openInput on a later visit does not try
// to cancel a tween from this one.
void TurnCycle::leave() {
    barDown_ = {};
}

bool TurnCycle::turnPending() const {
    return v_.state().turnPending;
}

// Read from the raid data on each call; openInput compares it with the turn only when the quest is
// a raid.
int TurnCycle::turnLimit() const {
    return fieldInt(v_.state().raidData, "turn");
}

void TurnCycle::changeTurn(BattlePhase next, double delay) {
    if (endPhase(v_.state().phase)) return;
    if (v_.state().turnPending) {
        // Two advances in flight would both run their delayed part.
        platform::logWarn("battle: changeTurn(" + std::string(to_string(next)) +
                          ") while another is pending");
        assert(!"changeTurn while another is pending");
    }
    // The range picture and the cursor belong to the selected unit, so they are taken down while
    // selectObj still shows that there is one.
    if (v_.state().selectObj) {
        v_.party().rangeImageView(nullptr);
        v_.party().setCursor(0, 0);
    }
    v_.state().selectObj = nullptr;
    v_.controls().setSpButton("del");
    // Holds the event phase until the delay has passed. outcome::clearFunc accepts only stay and
    // bossbrake, so no clear starts in between.
    v_.state().phase = BattlePhase::event;
    if (next == BattlePhase::enemyMove && v_.ui().bottomButtonGroup) {
        platform::TweenParams down;
        down.props = {{"y", ModeGame::kBarY + ModeGame::kBarDrop}};
        down.time = 100;
        // The group is looked up again when the slide ends, as it may be gone by then.
        down.onComplete = [this] {
            if (v_.ui().bottomButtonGroup) v_.ui().bottomButtonGroup->alpha = 0;
        };
        barDown_ = v_.visit().to(v_.ui().bottomButtonGroup, down);
        if (auto p = v_.ui().buttons["button_pause"]) p->isVisible = false;
        v_.game.ui.TOUCH_EFF = false;
    }
    v_.state().turnPending = true;
    v_.visit().delay(delay, [this, next] {
        // The flag falls before the step runs, so a changeTurn made from inside turnStep does not
        // count as a second pending one.
        v_.state().turnPending = false;
        turnStep(next);
    });
}

void TurnCycle::cleanBottomRow() {
    const int row = v_.state().bottomLine + 1;
    for (int col = 1; col <= kGridColumns; ++col) {
        MapCell* c = v_.cell(col, row);
        if (!c || !c->obj || c->obj->type == UnitType::block) continue;
        // The cell is emptied first, so this copy is what the table lookups and removeSelf below
        // work with.
        UnitPtr unit = c->obj;
        c->obj = nullptr;
        if (unit->isParty()) {
            const auto it = v_.state().playerData.find(unit->index);
            // The entry goes only if it still holds this very unit; another unit stored under the
            // same index stays.
            if (it != v_.state().playerData.end() && it->second == unit)
                v_.state().playerData.erase(it);
        } else if (unit->isFoe()) {
            const auto it = v_.state().enemyData.find(unit->index);
            if (it != v_.state().enemyData.end() && it->second == unit)
                v_.state().enemyData.erase(it);
            // Only the enemy type lowers the count, not a boss. clearCheck waits for enemyQty to
            // reach zero, so a foe that scrolls out must be counted off here.
            if (unit->type == UnitType::enemy) --v_.state().enemyQty;
        }
        unit->removeSelf();
    }
    // Gold and items are placed by their screen position rather than by cell, so their row is
    // worked out from x and y. Anything further down than the row just below the window counts
    // too.
    const auto belowWindow = [&](const platform::DisplayObject& o) {
        return v_.posXY(o.x, o.y).row >= row;
    };
    for (auto it = v_.state().goldData.begin(); it != v_.state().goldData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        // Tests again after the removal, so entries removed just now and those whose object was
        // already gone leave through the same erase.
        if (!obj || !obj->exists()) {
            it = v_.state().goldData.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = v_.state().itemData.begin(); it != v_.state().itemData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        if (!obj || !obj->exists()) {
            it = v_.state().itemData.erase(it);
        } else {
            ++it;
        }
    }
}

void TurnCycle::turnStep(BattlePhase next) {
    if (!v_.layers().gameGroup) return;
    cleanBottomRow();
    // The battle may have ended during the delay; an end phase set meanwhile is kept.
    if (!endPhase(v_.state().phase)) v_.state().phase = next;
    if (next == BattlePhase::enemyMove) {
        v_.items().checkGetItem(false);
        v_.enemies().enemyMove();
    } else if (next == BattlePhase::attackplayer) {
        v_.items().checkGetItem(false);
        v_.attackPhase().attackFunc(UnitType::player);
    } else if (next == BattlePhase::stay) {
        v_.game.ui.TOUCH_EFF = true;
        openInput();
    }
}

// Runs the end checks before giving the player control: defeat, then clear, then the raid's turn
// limit. Since clear is tested ahead of the limit, a raid won on its last turn counts as won.
void TurnCycle::openInput() {
    bool anyUp = false;
    for (const auto& [slot, unit] : v_.state().playerData) anyUp = anyUp || (unit && unit->hp > 0);
    const bool raid = v_.state().questtype == QuestType::raid;
    if (!anyUp) {
        if (raid && v_.state().turn >= turnLimit()) {
            v_.outcome().timeUp();
        } else {
            v_.outcome().gameoverFunc();
        }
        return;
    }
    if (v_.outcome().clearCheck()) return;
    if (raid && v_.state().turn >= turnLimit()) {
        v_.outcome().timeUp();
        return;
    }
    // With a limit of 20 the notice shows at turn 15, and turn 20 has already returned above.
    if (raid && v_.state().turn == turnLimit() - 5) {
        MessageContent m;
        m.souce = {getText("battle.fiveTurnsLeft")};
        m.navi = {"5"};
        makeMessage(v_, m);
    }
    v_.items().checkGetItem(true);
    if (v_.ui().bottomButtonGroup) {
        v_.ui().bottomButtonGroup->alpha = 1;
        // A slide down still running would pull against the one up, and its onComplete would set
        // alpha back to 0.
        if (barDown_) v_.game.platform.tweens().cancel(barDown_);
        platform::TweenParams up;
        up.props = {{"y", ModeGame::kBarY}};
        up.time = 100;
        v_.visit().to(v_.ui().bottomButtonGroup, up);
    }
    if (auto p = v_.ui().buttons["button_pause"]) p->isVisible = true;
    // Acts on turns 5, 10, 15 and so on; turn 0 is excluded by hand because 0 % 5 is also 0. A set
    // breaksFlag skips one such turn and is used up by it.
    if (v_.state().turn > 0 && v_.state().turn % 5 == 0) {
        if (v_.state().breaksFlag) {
            v_.state().breaksFlag = false;
        } else {
            v_.suspendRecord().breaksFunc(nullptr);
        }
    }
}

}  // namespace game
