#include "screens/battle/battle_screen.h"

#include <algorithm>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/scene_manager.h"
#include "platform/log.h"
#include "platform/random.h"
#include "screens/battle/random_map.h"

namespace game {
namespace {

constexpr double kTileWidth = 320;

}  // namespace

BattleScreen::BattleScreen(Game& g, const ScriptRegistry& scripts, SkillRangeFiles& rangeFiles)
    : View(g), scripts_(scripts), rangeFiles_(rangeFiles) {}

BattleScreen::~BattleScreen() = default;

platform::Random& BattleScreen::rng() {
    return game.platform.random();
}

DrawEnv BattleScreen::env() {
    return game.drawEnv();
}

void BattleScreen::after(double ms, std::function<void()> fn) {
    visit().delay(ms, std::move(fn));
}

void BattleScreen::buildField() {
    if (field_ && field_->layers.gameGroup) field_->layers.gameGroup->removeSelf();
    field_.emplace();
    FieldLayers& l = field_->layers;
    l.gameGroup = newDetachedGroup(env());
    if (gm.camera()) gm.camera()->insert(l.gameGroup);
    auto back = l.gameGroup->newRect(160, 240, 420, 580);
    back->setFillColor(0, 0, 0);
    back->toBack();
    l.mapBaseGroup = l.gameGroup->newGroup();
    l.tileGroup = l.mapBaseGroup->newGroup();
    l.gridGroup = l.mapBaseGroup->newGroup();
    l.itemGroup = l.mapBaseGroup->newGroup();
    l.tileBlackGroup = l.mapBaseGroup->newGroup();
    auto veil = l.tileBlackGroup->newRect(160, 0, 420, 580);
    veil->setFillColor(0, 0, 0, 230);
    l.tileBlackGroup->isVisible = false;
    l.charaGroup = l.mapBaseGroup->newGroup();
    l.effectGroup = l.mapBaseGroup->newGroup();
    l.grabbingGroup = l.mapBaseGroup->newGroup();
    l.frontEffectGroup = l.mapBaseGroup->newGroup();
    recordedStrikes.clear();
}

void BattleScreen::dropField() {
    if (field_ && field_->layers.gameGroup) {
        allDelete(*field_->layers.gameGroup);
        field_->layers.gameGroup->removeSelf();
    }
    field_.reset();
}

// --- geometry ---

MapCell* BattleScreen::cell(int col, int row) {
    if (col < 1 || col > kGridColumns || row < 1 || row > rows()) return nullptr;
    return &field_->cells[static_cast<std::size_t>(col - 1) * field_->rowCount +
                          static_cast<std::size_t>(row - 1)];
}

const MapCell* BattleScreen::cell(int col, int row) const {
    return const_cast<BattleScreen*>(this)->cell(col, row);
}

CellPos BattleScreen::posXY(double x, double y) const {
    return game::posXY(x, y, rows());
}

CellPos BattleScreen::calcXY(double x, double y) const {
    return game::calcXY(x, y);
}

bool BattleScreen::gridCheck(int col, int row) const {
    return col >= 1 && col <= kGridColumns && row >= 1 &&
           row <= std::min(rows(), state().bottomLine);
}

CellPos BattleScreen::cellOf(const BattleUnit& unit) const {
    return posXY(unit.x, unit.y);
}

void BattleScreen::drawGridLine(int col, int row) {
    const MapCell* c = cell(col, row);
    if (!c || !layers().gridGroup) return;
    const auto bar = [&](double x, double y, double w, double h) {
        auto r = layers().gridGroup->newRect(x, y, w, h);
        r->setFillColor(255, 255, 255, 100);
    };
    bar(c->x, c->y - kGrid / 2, kGrid + 2, 2);
    bar(c->x - kGrid / 2, c->y, 2, kGrid);
    if (col == kGridColumns) bar(c->x + kGrid / 2, c->y, 2, kGrid);
}

// --- the map ---

void BattleScreen::logMapFix(MapTextFix fix) {
    if (!field_->loggedFixes.insert(fix).second) return;
    platform::logWarn(std::string("battle map: ") + describeMapFix(fix));
}

void BattleScreen::decodeBossList() {
    state().bossChara = readBossList(state().stageParams.boss);
}

bool BattleScreen::hasBossEntry(int entry) const {
    return state().bossChara.is_array() && entry >= 1 &&
           entry <= static_cast<int>(state().bossChara.size()) &&
           state().bossChara[entry - 1].is_object();
}

bool BattleScreen::countsAsEnemy(char c, int row) const {
    if (row >= rows()) return false;  // the last line is never spawned
    if (c == 'B') return hasBossEntry(1);
    const int kind = enemyKindOf(c);
    return kind > 0 && state().enemyChara.count(kind) > 0;
}

void BattleScreen::buildGrid(const std::vector<std::string>& mapRows) {
    field_->rowCount = mapRows.size();
    field_->cells.assign(field_->rowCount * kGridColumns, MapCell{});
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= rows(); ++row) {
            MapCell& c = *cell(col, row);
            c.dataNo = mapRows[row - 1][col - 1];
            c.obj = nullptr;
        }
    }
}

void BattleScreen::stageSetting() {
    decodeBossList();
    if (state().stageParams.map.empty()) {
        auto enemies = platform::parseJsonValue(state().stageParams.enemy);
        if (enemies.is_discarded()) {
            platform::logWarn("battle map: the enemy list is not JSON; no enemy is drawn");
            enemies = platform::Json::object();
        }
        RandomMap drawn = drawRandomMap(rng(), enemies);
        if (drawn.noKinds) platform::logWarn("battle map: no enemy kind has a weight; no enemy");
        buildGrid(drawn.rows);
        state().mapMasterData.clear();
        for (std::size_t i = 0; i < drawn.rows.size(); ++i) {
            if (i > 0) state().mapMasterData += '\n';
            state().mapMasterData += drawn.rows[i];
        }
    } else {
        NormalisedMap normal = normaliseMapText(state().stageParams.map);
        for (MapTextFix fix : normal.fixes) logMapFix(fix);
        buildGrid(normal.rows);
        state().mapMasterData = normal.text();
    }

    const std::string tilePath = "image/document/map/" + state().stageParams.img + "/tile_1.png";
    state().enemyQty = 0;
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= rows(); ++row) {
            MapCell& c = *cell(col, row);
            c.x = cellCentreX(col);
            c.y = cellCentreY(row);
            if (col == 1 && row % 3 != 0 && layers().tileGroup) {
                auto tile = setImage(env(), *layers().tileGroup, tilePath);
                if (tile->width() > 0) tile->xScale = tile->yScale = kTileWidth / tile->width();
                tile->x = 160;
                tile->y = (row - 1) * kGrid + (row % 3 == 2 ? kGrid / 2 : 0);
                tile->toFront();
            }
            if (countsAsEnemy(c.dataNo, row)) ++state().enemyQty;
            drawGridLine(col, row);
        }
    }
    state().bottomLine = state().loadedLine = rows();
    if (layers().tileGroup) {
        auto deepest = setImage(env(), *layers().tileGroup, "image/battle/deepest.png");
        if (deepest->width() > 0) deepest->xScale = kTileWidth / deepest->width();
        deepest->yScale = 0.5;
        deepest->x = 160;
        deepest->y = cellCentreY(1);
    }
    state().enemyMax = state().enemyQty;
    if (layers().mapBaseGroup) layers().mapBaseGroup->y = mapScrollY(state().bottomLine);
}

void BattleScreen::laodObject(int row) {
    if (row >= state().loadedLine) return;
    state().loadedLine = row;
    if (row < 1) return;
    for (int col = 1; col <= kGridColumns; ++col) {
        MapCell* c = cell(col, row);
        if (!c) continue;
        const char ch = c->dataNo;
        if (ch == 'B') {
            if (!hasBossEntry(1)) continue;
            if (bossCharaSet(1, col, row, state().enemyDataIndex)) {
                ++state().enemyDataIndex;
            } else {
                --state().enemyQty;
                --state().enemyMax;
            }
            continue;
        }
        if (c->obj) {
            // Something walked in before the row came into view: the map's object is dropped.
            if (countsAsEnemy(ch, row)) {
                --state().enemyQty;
                --state().enemyMax;
            }
            continue;
        }
        if (ch == 'b') {
            if (blockCharaSet(col, row, state().blockDataIndex)) ++state().blockDataIndex;
            continue;
        }
        const int kind = enemyKindOf(ch);
        if (kind > 0 && state().enemyChara.count(kind) > 0) {
            if (enemyCharaSet(kind, col, row, state().enemyDataIndex)) ++state().enemyDataIndex;
        }
    }
}

// --- music and damage entries ---

void BattleScreen::bgmFunc() {
    const char* file = state().bossSetFlag                      ? "sound/bgm_boss.wav"
                       : state().questtype == QuestType::battle ? "sound/bgm_battle.wav"
                                                                : "sound/bgm_quest.wav";
    game.bgm.loadPlay(file, 0);
}

void BattleScreen::damageFunc(UnitPtr target, UnitPtr attacker, double power, int atb,
                              std::string_view strikeMode) {
    recordedStrikes.push_back(
        {std::move(target), std::move(attacker), power, atb, std::string(strikeMode)});
}

void BattleScreen::damageSendFunc(UnitPtr attacker, UnitPtr target, std::string_view strikeMode) {
    recordedStrikes.push_back({std::move(target), std::move(attacker), std::nullopt, std::nullopt,
                               std::string(strikeMode)});
}

}  // namespace game
