/*
 * Turns a stage's map text, or a random draw, into the battle grid with its tiles and lines, and
 * later spawns the units of a row when it is asked for. stageSetting has to run first: it fills
 * the cells, gives them coordinates and counts the enemies of the whole map in advance. laodObject
 * then works from the last row towards row 1, using loadedLine to spawn no row twice. Because the
 * count is made ahead, it is lowered again when a counted enemy cannot be placed.
 */
#include "screens/battle/field_map.h"

#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "platform/log.h"
#include "screens/battle/battle_screen.h"
#include "screens/battle/random_map.h"

namespace game {
namespace {

// Full width of the field picture; the tiles are centred at 160, half of it.
constexpr double kTileWidth = 320;

}  // namespace

// A cell draws only its top and left edges, and the last column adds the right one, so neighbours
// do not draw a shared line twice. The cell's coordinates must be set beforehand.
void FieldMap::drawGridLine(int col, int row) {
    const MapCell* c = v_.cell(col, row);
    if (!c || !v_.layers().gridGroup) return;
    const auto bar = [&](double x, double y, double w, double h) {
        auto r = v_.layers().gridGroup->newRect(x, y, w, h);
        r->setFillColor(255, 255, 255, 100);
    };
    bar(c->x, c->y - kGrid / 2, kGrid + 2, 2);
    bar(c->x - kGrid / 2, c->y, 2, kGrid);
    if (col == kGridColumns) bar(c->x + kGrid / 2, c->y, 2, kGrid);
}

void FieldMap::logMapFix(MapTextFix fix) {
    // The insert fails for a kind of fix already seen, so each kind is logged once.
    if (!v_.field_->loggedFixes.insert(fix).second) return;
    platform::logWarn(std::string("battle map: ") + describeMapFix(fix));
}

void FieldMap::decodeBossList() {
    v_.state().bossChara = readBossList(v_.state().stageParams.boss);
}

// Entries count from 1, so entry 1 reads index 0. A list that is not an array, or an entry that is
// not an object, counts as no boss.
bool FieldMap::hasBossEntry(int entry) const {
    const BattleState& s = v_.state();
    return s.bossChara.is_array() && entry >= 1 && entry <= static_cast<int>(s.bossChara.size()) &&
           s.bossChara[entry - 1].is_object();
}

// Has to agree with what laodObject spawns, or enemyQty would not match the enemies that appear.
// Blocks ('b') are not counted.
bool FieldMap::countsAsEnemy(char c, int row) const {
    if (row >= v_.rows()) return false;  // the last line is never spawned
    if (c == 'B') return hasBossEntry(1);
    const int kind = enemyKindOf(c);
    return kind > 0 && v_.state().enemyChara.count(kind) > 0;
}

void FieldMap::buildGrid(const std::vector<std::string>& mapRows) {
    v_.field_->rowCount = mapRows.size();
    v_.field_->cells.assign(v_.field_->rowCount * kGridColumns, MapCell{});
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= v_.rows(); ++row) {
            MapCell& c = *v_.cell(col, row);
            // Cells count from 1 and text from 0, so each row must hold at least kGridColumns
            // characters.
            c.dataNo = mapRows[row - 1][col - 1];
            c.obj = nullptr;
        }
    }
}

void FieldMap::stageSetting() {
    BattleState& s = v_.state();
    decodeBossList();
    if (s.stageParams.map.empty()) {
        auto enemies = platform::parseJsonValue(s.stageParams.enemy);
        if (enemies.is_discarded()) {
            platform::logWarn("battle map: the enemy list is not JSON; no enemy is drawn");
            // An empty object lets the draw go on and yield a map without enemies.
            enemies = platform::Json::object();
        }
        RandomMap drawn = drawRandomMap(v_.rng(), enemies);
        if (drawn.noKinds) platform::logWarn("battle map: no enemy kind has a weight; no enemy");
        buildGrid(drawn.rows);
        s.mapMasterData.clear();
        for (std::size_t i = 0; i < drawn.rows.size(); ++i) {
            if (i > 0) s.mapMasterData += '\n';
            s.mapMasterData += drawn.rows[i];
        }
    } else {
        NormalisedMap normal = normaliseMapText(s.stageParams.map);
        for (MapTextFix fix : normal.fixes) logMapFix(fix);
        buildGrid(normal.rows);
        s.mapMasterData = normal.text();
    }

    const std::string tilePath = "image/document/map/" + s.stageParams.img + "/tile_1.png";
    s.enemyQty = 0;
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= v_.rows(); ++row) {
            MapCell& c = *v_.cell(col, row);
            c.x = cellCentreX(col);
            c.y = cellCentreY(row);
            // One tile spans the full width, so only column 1 lays them, two for every three rows.
            // Rows 1, 2, 4 and 5 give y of 0, 1.5, 3 and 4.5 cells, an even step of 1.5.
            if (col == 1 && row % 3 != 0 && v_.layers().tileGroup) {
                auto tile = setImage(v_.game.drawEnv(), *v_.layers().tileGroup, tilePath);
                if (tile->width() > 0) tile->xScale = tile->yScale = kTileWidth / tile->width();
                tile->x = 160;
                tile->y = (row - 1) * kGrid + (row % 3 == 2 ? kGrid / 2 : 0);
                tile->toFront();
            }
            if (countsAsEnemy(c.dataNo, row)) ++s.enemyQty;
            drawGridLine(col, row);
        }
    }
    // Starting loadedLine at the last row makes laodObject refuse that row, which is why
    // countsAsEnemy leaves it out.
    s.bottomLine = s.loadedLine = v_.rows();
    if (v_.layers().tileGroup) {
        auto deepest =
            setImage(v_.game.drawEnv(), *v_.layers().tileGroup, "image/battle/deepest.png");
        if (deepest->width() > 0) deepest->xScale = kTileWidth / deepest->width();
        deepest->yScale = 0.5;
        deepest->x = 160;
        deepest->y = cellCentreY(1);
    }
    s.enemyMax = s.enemyQty;
    if (v_.layers().mapBaseGroup) v_.layers().mapBaseGroup->y = mapScrollY(s.bottomLine);
}

// Ask for rows one at a time in falling order: going from 9 straight to 7 leaves row 8 unspawned,
// since it then counts as loaded.
void FieldMap::laodObject(int row) {
    BattleState& s = v_.state();
    if (row >= s.loadedLine) return;
    s.loadedLine = row;
    if (row < 1) return;
    for (int col = 1; col <= kGridColumns; ++col) {
        MapCell* c = v_.cell(col, row);
        if (!c) continue;
        const char ch = c->dataNo;
        if (ch == 'B') {
            if (!hasBossEntry(1)) continue;
            // The index moves on only when a boss was placed. Otherwise the advance count is taken
            // back, so the battle does not wait for an enemy that never came.
            if (v_.units().bossCharaSet(1, col, row, s.enemyDataIndex)) {
                ++s.enemyDataIndex;
            } else {
                --s.enemyQty;
                --s.enemyMax;
            }
            continue;
        }
        if (c->obj) {
            // Something walked in before the row came into view: the map's object is dropped.
            if (countsAsEnemy(ch, row)) {
                --s.enemyQty;
                --s.enemyMax;
            }
            continue;
        }
        if (ch == 'b') {
            if (v_.units().blockCharaSet(col, row, s.blockDataIndex)) ++s.blockDataIndex;
            continue;
        }
        const int kind = enemyKindOf(ch);
        if (kind > 0 && s.enemyChara.count(kind) > 0) {
            if (v_.units().enemyCharaSet(kind, col, row, s.enemyDataIndex)) ++s.enemyDataIndex;
        }
    }
}

}  // namespace game
