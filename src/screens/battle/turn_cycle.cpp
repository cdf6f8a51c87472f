// The one switch between the battle's phases.

#include <cassert>
#include <string>

#include "core/game.h"
#include "core/message_window.h"
#include "platform/log.h"
#include "screens/battle/field_items.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

bool endPhase(const std::string& phase) {
    return phase == "clear" || phase == "gameover" || phase == "bossbrake";
}

}  // namespace

int ModeGame::turnLimit() const {
    return fieldInt(raidData, "turn");
}

void ModeGame::changeTurn(const std::string& next, double delay) {
    if (endPhase(phase)) return;
    if (turnPending_) {
        // Two advances in flight would both run their delayed part.
        platform::logWarn("battle: changeTurn(" + next + ") while another is pending");
        assert(!"changeTurn while another is pending");
    }
    if (selectObj) {
        rangeImageView(nullptr);
        setCursor(0, 0);
    }
    selectObj = nullptr;
    setSpButton("del");
    phase = "event";
    if (next == "enemyMove" && bottomButtonGroup) {
        platform::TweenParams down;
        down.props = {{"y", kBarY + 55}};
        down.time = 100;
        down.onComplete = [this] {
            if (bottomButtonGroup) bottomButtonGroup->alpha = 0;
        };
        bottomButtonDown_ = visit().to(bottomButtonGroup, down);
        if (auto p = buttons["button_pause"]) p->isVisible = false;
        game.ui.TOUCH_EFF = false;
    }
    turnPending_ = true;
    visit().delay(delay, [this, next] {
        turnPending_ = false;
        turnStep(next);
    });
}

void ModeGame::cleanBottomRow() {
    const int row = bottomLine + 1;
    for (int col = 1; col <= kGridColumns; ++col) {
        MapCell* c = cell(col, row);
        if (!c || !c->obj || c->obj->type == "block") continue;
        UnitPtr unit = c->obj;
        c->obj = nullptr;
        if (unit->isParty()) {
            const auto it = playerData.find(unit->index);
            if (it != playerData.end() && it->second == unit) playerData.erase(it);
        } else if (unit->isFoe()) {
            const auto it = enemyData.find(unit->index);
            if (it != enemyData.end() && it->second == unit) enemyData.erase(it);
            if (unit->type == "enemy") --enemyQty;
        }
        unit->removeSelf();
    }
    const auto belowWindow = [&](const platform::DisplayObject& o) {
        return posXY(o.x, o.y).row >= row;
    };
    for (auto it = goldData.begin(); it != goldData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        if (!obj || !obj->exists()) {
            it = goldData.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = itemData.begin(); it != itemData.end();) {
        auto obj = it->second ? it->second->obj : nullptr;
        if (obj && obj->exists() && belowWindow(*obj)) obj->removeSelf();
        if (!obj || !obj->exists()) {
            it = itemData.erase(it);
        } else {
            ++it;
        }
    }
}

void ModeGame::turnStep(const std::string& next) {
    if (!gameGroup) return;
    cleanBottomRow();
    if (!endPhase(phase)) phase = next;
    if (next == "enemyMove") {
        items().checkGetItem(false);
        enemyMove();
    } else if (next == "attackplayer") {
        items().checkGetItem(false);
        attackPhase().attackFunc("player");
    } else if (next == "stay") {
        game.ui.TOUCH_EFF = true;
        openInput();
    }
}

void ModeGame::openInput() {
    bool anyUp = false;
    for (const auto& [slot, unit] : playerData) anyUp = anyUp || (unit && unit->hp > 0);
    const bool raid = questtype == "raid";
    if (!anyUp) {
        if (raid && turn >= turnLimit()) {
            outcome().timeUp();
        } else {
            outcome().gameoverFunc();
        }
        return;
    }
    if (outcome().clearCheck()) return;
    if (raid && turn >= turnLimit()) {
        outcome().timeUp();
        return;
    }
    if (raid && turn == turnLimit() - 5) {
        MessageContent m;
        m.souce = {"あと 5ターン です！\nがんばりましょう！"};
        m.navi = {"5"};
        makeMessage(*this, m);
    }
    items().checkGetItem(true);
    if (bottomButtonGroup) {
        bottomButtonGroup->alpha = 1;
        if (bottomButtonDown_) game.platform.tweens().cancel(bottomButtonDown_);
        platform::TweenParams up;
        up.props = {{"y", kBarY}};
        up.time = 100;
        visit().to(bottomButtonGroup, up);
    }
    if (auto p = buttons["button_pause"]) p->isVisible = true;
    if (turn > 0 && turn % 5 == 0) {
        if (breaksFlag) {
            breaksFlag = false;
        } else {
            suspendRecord().breaksFunc(nullptr);
        }
    }
}

}  // namespace game
