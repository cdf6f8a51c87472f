// The one switch between the battle's phases.

#include <cassert>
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

bool endPhase(BattlePhase phase) {
    return phase == BattlePhase::clear || phase == BattlePhase::gameover ||
           phase == BattlePhase::bossbrake;
}

}  // namespace

int ModeGame::turnLimit() const {
    return fieldInt(state().raidData, "turn");
}

void ModeGame::changeTurn(BattlePhase next, double delay) {
    if (endPhase(state().phase)) return;
    if (state().turnPending) {
        // Two advances in flight would both run their delayed part.
        platform::logWarn("battle: changeTurn(" + std::string(to_string(next)) +
                          ") while another is pending");
        assert(!"changeTurn while another is pending");
    }
    if (state().selectObj) {
        party().rangeImageView(nullptr);
        party().setCursor(0, 0);
    }
    state().selectObj = nullptr;
    controls().setSpButton("del");
    state().phase = BattlePhase::event;
    if (next == BattlePhase::enemyMove && ui().bottomButtonGroup) {
        platform::TweenParams down;
        down.props = {{"y", kBarY + 55}};
        down.time = 100;
        down.onComplete = [this] {
            if (ui().bottomButtonGroup) ui().bottomButtonGroup->alpha = 0;
        };
        screen_->bottomButtonDown = visit().to(ui().bottomButtonGroup, down);
        if (auto p = ui().buttons["button_pause"]) p->isVisible = false;
        game.ui.TOUCH_EFF = false;
    }
    state().turnPending = true;
    visit().delay(delay, [this, next] {
        state().turnPending = false;
        turnStep(next);
    });
}

void ModeGame::cleanBottomRow() {
    const int row = state().bottomLine + 1;
    for (int col = 1; col <= kGridColumns; ++col) {
        MapCell* c = cell(col, row);
        if (!c || !c->obj || c->obj->type == UnitType::block) continue;
        UnitPtr unit = c->obj;
        c->obj = nullptr;
        if (unit->isParty()) {
            const auto it = state().playerData.find(unit->index);
            if (it != state().playerData.end() && it->second == unit) state().playerData.erase(it);
        } else if (unit->isFoe()) {
            const auto it = state().enemyData.find(unit->index);
            if (it != state().enemyData.end() && it->second == unit) state().enemyData.erase(it);
            if (unit->type == UnitType::enemy) --state().enemyQty;
        }
        unit->removeSelf();
    }
    const auto belowWindow = [&](const platform::DisplayObject& o) {
        return posXY(o.x, o.y).row >= row;
    };
    for (auto it = state().goldData.begin(); it != state().goldData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        if (!obj || !obj->exists()) {
            it = state().goldData.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = state().itemData.begin(); it != state().itemData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        if (!obj || !obj->exists()) {
            it = state().itemData.erase(it);
        } else {
            ++it;
        }
    }
}

void ModeGame::turnStep(BattlePhase next) {
    if (!layers().gameGroup) return;
    cleanBottomRow();
    if (!endPhase(state().phase)) state().phase = next;
    if (next == BattlePhase::enemyMove) {
        items().checkGetItem(false);
        enemyMove();
    } else if (next == BattlePhase::attackplayer) {
        items().checkGetItem(false);
        attackPhase().attackFunc(UnitType::player);
    } else if (next == BattlePhase::stay) {
        game.ui.TOUCH_EFF = true;
        openInput();
    }
}

void ModeGame::openInput() {
    bool anyUp = false;
    for (const auto& [slot, unit] : state().playerData) anyUp = anyUp || (unit && unit->hp > 0);
    const bool raid = state().questtype == QuestType::raid;
    if (!anyUp) {
        if (raid && state().turn >= turnLimit()) {
            outcome().timeUp();
        } else {
            outcome().gameoverFunc();
        }
        return;
    }
    if (outcome().clearCheck()) return;
    if (raid && state().turn >= turnLimit()) {
        outcome().timeUp();
        return;
    }
    if (raid && state().turn == turnLimit() - 5) {
        MessageContent m;
        m.souce = {getText("battle.fiveTurnsLeft")};
        m.navi = {"5"};
        makeMessage(*this, m);
    }
    items().checkGetItem(true);
    if (ui().bottomButtonGroup) {
        ui().bottomButtonGroup->alpha = 1;
        if (screen_->bottomButtonDown) game.platform.tweens().cancel(screen_->bottomButtonDown);
        platform::TweenParams up;
        up.props = {{"y", kBarY}};
        up.time = 100;
        visit().to(ui().bottomButtonGroup, up);
    }
    if (auto p = ui().buttons["button_pause"]) p->isVisible = true;
    if (state().turn > 0 && state().turn % 5 == 0) {
        if (state().breaksFlag) {
            state().breaksFlag = false;
        } else {
            suspendRecord().breaksFunc(nullptr);
        }
    }
}

}  // namespace game
