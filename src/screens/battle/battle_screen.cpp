/*
 * Holds the field of one battle visit: its layers, its state and access to its grid. buildField
 * makes it and dropField discards it; in between, the geometry functions translate points to cells
 * and guard the grid's bounds. Without a field, rows() is 0 and cell() gives nullptr, but state()
 * and layers() throw. The damage entries here only record strikes, for a derived screen to
 * override.
 */
#include "screens/battle/battle_screen.h"

#include <algorithm>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/scene_manager.h"
#include "platform/random.h"

namespace game {

BattleScreen::BattleScreen(Game& g, const ScriptRegistry& scripts, SkillRangeFiles& rangeFiles)
    : View(g), units_(*this, scripts, rangeFiles) {}

BattleScreen::~BattleScreen() = default;

// Also runs during construction, to initialise bareServices_, so it must rely only on what the
// View base has already set up.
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
    // The old group has to leave its parent first, because emplace forgets the handle to it.
    if (field_ && field_->layers.gameGroup) field_->layers.gameGroup->removeSelf();
    field_.emplace();
    FieldLayers& l = field_->layers;
    l.gameGroup = newDetachedGroup(env());
    if (gm.camera()) gm.camera()->insert(l.gameGroup);
    // Larger than the 320 x 480 screen by 100 points each way, which leaves a margin around the
    // edges.
    auto back = l.gameGroup->newRect(160, 240, 420, 580);
    back->setFillColor(0, 0, 0);
    back->toBack();
    // Creation order is drawing order, so moving one of these lines changes what covers what.
    l.mapBaseGroup = l.gameGroup->newGroup();
    l.tileGroup = l.mapBaseGroup->newGroup();
    l.gridGroup = l.mapBaseGroup->newGroup();
    l.itemGroup = l.mapBaseGroup->newGroup();
    l.tileBlackGroup = l.mapBaseGroup->newGroup();
    // Dims tiles, grid and items but not the units, whose layer is made after it. It starts
    // hidden.
    auto veil = l.tileBlackGroup->newRect(160, 0, 420, 580);
    veil->setFillColor(0, 0, 0, 230);
    l.tileBlackGroup->isVisible = false;
    l.charaGroup = l.mapBaseGroup->newGroup();
    l.effectGroup = l.mapBaseGroup->newGroup();
    l.grabbingGroup = l.mapBaseGroup->newGroup();
    l.frontEffectGroup = l.mapBaseGroup->newGroup();
    // The list belongs to the screen, not to the field, so a new field does not clear it by
    // itself.
    recordedStrikes.clear();
}

// A second call does nothing, since the field is already gone.
void BattleScreen::dropField() {
    if (field_ && field_->layers.gameGroup) {
        allDelete(*field_->layers.gameGroup);
        field_->layers.gameGroup->removeSelf();
    }
    field_.reset();
}

// --- geometry ---

MapCell* BattleScreen::cell(int col, int row) {
    // This test also covers a missing field: rows() is then 0, so no row passes and field_ is not
    // touched.
    if (col < 1 || col > kGridColumns || row < 1 || row > rows()) return nullptr;
    // With 20 rows, column 3 row 5 is at 2 * 20 + 4 = 44.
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

// Stricter than cell(): a row below bottomLine exists in the grid but fails here. With 30 rows and
// bottomLine 12, row 13 is refused.
bool BattleScreen::gridCheck(int col, int row) const {
    return col >= 1 && col <= kGridColumns && row >= 1 &&
           row <= std::min(rows(), state().bottomLine);
}

// The result is clamped, so a unit outside the grid is given the nearest edge cell.
CellPos BattleScreen::cellOf(const BattleUnit& unit) const {
    return posXY(unit.x, unit.y);
}

// --- music and damage entries ---

void BattleScreen::bgmFunc() {
    // The boss flag is tested first, so boss music wins whatever the quest type.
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
    // The arguments arrive attacker first but are stored target first. The two empty values mark
    // power and atb as left to the attacker.
    recordedStrikes.push_back({std::move(target), std::move(attacker), std::nullopt, std::nullopt,
                               std::string(strikeMode)});
}

}  // namespace game
