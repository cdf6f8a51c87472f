/*
 * Turns parameter records and boss entries into the battle's units and puts them on the grid.
 * Party units and enemies share one builder for picture, stats, gauge and range overlays; the boss
 * and the blocks are put together on their own. Each unit is checked first, then built, recorded
 * in the battle state under its slot or index, and placed last. A failed check returns null and
 * leaves the state's unit tables as they were.
 */
#include "screens/battle/field_units.h"

#include <array>
#include <string>

#include "core/game.h"
#include "core/image_load.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"
#include "screens/battle/battle_screen.h"
#include "screens/battle/json_fields.h"

namespace game {
namespace {

constexpr double kBossHalf = kGrid / 2;

int intField(const platform::Json& entry, const char* key, int fallback = 0) {
    return fieldInt(entry, key, fallback);
}

int skillRangeNo(int skill) {
    return getSkillData(skill).record.range;
}

}  // namespace

UnitPtr FieldUnits::newUnit(double x, double y) {
    auto unit = std::make_shared<BattleUnit>(&v_.game.platform.stage());
    if (v_.layers().charaGroup) v_.layers().charaGroup->insert(unit);
    unit->x = x;
    unit->y = y;
    return unit;
}

// No squares gives no overlay, and rangeImageView then leaves it out of its cycle. The squares are
// children of the unit, so they follow it when it moves.
std::shared_ptr<platform::Group> FieldUnits::makeOverlay(
    BattleUnit& unit, const std::optional<std::vector<RangeSquare>>& squares, double shiftX,
    double shiftY) {
    if (!squares) return nullptr;
    auto overlay = unit.newGroup();
    for (const RangeSquare& s : *squares) {
        auto r = overlay->newRect(s.dx * kRangeSquareSize, s.dy * kRangeSquareSize,
                                  kRangeSquareSize, kRangeSquareSize);
        const platform::Color c = rangeOverlayColour(s.kind);
        r->setFillColor(c.r, c.g, c.b, c.a);
    }
    overlay->x = shiftX;
    overlay->y = shiftY;
    overlay->alpha = 0;
    return overlay;
}

void FieldUnits::finishUnit(BattleUnit& unit) {
    unit.abtGroup = unit.newGroup();
    unit.auraGroup = unit.newGroup();
    unit.abnormality = {};
}

// atb and spMax come from the character record, the other stats from the parameters. dataNo is the
// slot or kind that leads back to those parameters, as statusViewEnemy uses it.
UnitPtr FieldUnits::unitFromParams(const UnitParams& p, UnitType type, int index, int dataNo,
                                   const MapCell& at) {
    const bool party = type == UnitType::player;
    const CharaRecord chara = getCharaData(v_.rng(), p.no);
    UnitPtr unit = newUnit(at.x, at.y);
    unit->img = makeCharaPiece(v_.game.drawEnv(), party ? UnitType::player : UnitType::enemy,
                               {p.no, chara.atb});
    unit->insert(unit->img);
    unit->white = unit->newRect(0, 0, kGrid, kGrid);
    unit->white->setFillColor(255, 255, 255, 150);
    unit->white->isVisible = false;
    unit->type = type;
    unit->index = index;
    unit->dataNo = dataNo;
    unit->no = p.no;
    unit->hp = unit->maxhp = p.hp;
    unit->lv = p.lv;
    unit->attack = p.attack;
    unit->speed = p.speed;
    unit->skill1 = p.skill1;
    unit->skill2 = p.skill2;
    unit->atb = chara.atb;
    unit->special = p.special;
    unit->sp = 0;
    unit->spMax = chara.sp;

    const auto addGauge = [&] {
        const platform::Color bar =
            party ? platform::Color{70, 255, 95} : platform::Color{235, 145, 0};
        unit->hpGauge = makeGauge(*unit, 45, 5, {platform::Color{0, 0, 0}, bar});
        updateGauge(unit->hp, unit->maxhp, unit->hpGauge, platform::Point{0, 22.5});
    };
    // On enemies the overlays cover the gauge, on party units the gauge covers the overlays.
    if (!party) addGauge();
    UnitRanges ranges =
        makeUnitRanges(scripts_, rangeFiles_, type, p.range, p.skill1, p.skill2, p.special);
    unit->range = ranges.attack.cells;
    unit->rangeImage = makeOverlay(*unit, ranges.attack.overlay);
    unit->skillRange[1] = ranges.skill1.cells;
    unit->skillRangeImage[1] = makeOverlay(*unit, ranges.skill1.overlay);
    unit->skillRange[2] = ranges.skill2.cells;
    unit->skillRangeImage[2] = makeOverlay(*unit, ranges.skill2.overlay);
    unit->specialRange = ranges.special.cells;
    unit->specialRangeImage = makeOverlay(*unit, ranges.special.overlay);
    if (party) addGauge();
    finishUnit(*unit);
    return unit;
}

// Slots run from 1 to 6, and 6 holds the helper. An empty slot or a cell off the grid gives a
// warning and null before any unit is made.
UnitPtr FieldUnits::playerCharaSet(int slot, int col, int row) {
    if (slot < 1 || slot > 6 || !v_.state().playerChara[slot]) {
        platform::logWarn("battle: no party unit in slot " + std::to_string(slot));
        return nullptr;
    }
    const MapCell* c = v_.cell(col, row);
    if (!c) {
        platform::logWarn("battle: party slot " + std::to_string(slot) + " placed off the grid");
        return nullptr;
    }
    UnitPtr unit = unitFromParams(*v_.state().playerChara[slot], UnitType::player, slot, slot, *c);
    v_.state().playerData[slot] = unit;
    v_.placeUnit(unit, col, row);
    return unit;
}

// Several enemies can share one kind, but index must differ for each: a second unit under the same
// index would replace the first in enemyData.
UnitPtr FieldUnits::enemyCharaSet(int kind, int col, int row, int index) {
    const auto it = v_.state().enemyChara.find(kind);
    const MapCell* c = v_.cell(col, row);
    if (it == v_.state().enemyChara.end() || !c) {
        platform::logWarn("battle: enemy kind " + std::to_string(kind) + " cannot be placed");
        return nullptr;
    }
    UnitPtr unit = unitFromParams(it->second, UnitType::enemy, index, kind, *c);
    v_.state().enemyData[index] = unit;
    v_.placeUnit(unit, col, row);
    return unit;
}

// col and row name the lower left of the boss's four cells. The boss list is decoded first because
// the stats below are read from it.
UnitPtr FieldUnits::bossCharaSet(int entry, int col, int row, int index) {
    v_.map().decodeBossList();
    // Testing the anchor and the cell diagonally above it is enough: when both are on the grid, so
    // are the other two. An anchor at column 3, row 5 covers columns 3 to 4 and rows 4 to 5.
    const MapCell* anchor = v_.cell(col, row);
    if (!v_.map().hasBossEntry(entry) || !anchor || !v_.cell(col + 1, row - 1)) {
        platform::logWarn("battle: boss entry " + std::to_string(entry) + " cannot be placed");
        return nullptr;
    }
    // Raised only after the checks, since allMove reads it to start the boss's entry instead of
    // the enemies' turn.
    v_.state().bossSetFlag = true;
    v_.bgmFunc();
    UnitPtr boss = newUnit(anchor->x + kBossHalf, anchor->y - kBossHalf);
    // The break leaves only the row loop, so the rightmost column with a 'B' wins, with its
    // topmost one. With 'B' at column 3, row 4 and at column 4, rows 3 and 4, dx is 4 and dy is 3.
    for (int c = 1; c <= kGridColumns; ++c) {
        for (int r = 1; r <= v_.rows(); ++r) {
            if (v_.cell(c, r)->dataNo == 'B') {
                boss->dx = c;
                boss->dy = r;
                break;
            }
        }
    }
    // Entries count from 1, the list from 0: entry 1 reads element 0.
    const platform::Json& e = v_.state().bossChara[entry - 1];
    boss->no = intField(e, "no");
    const CharaRecord chara = getCharaData(v_.rng(), boss->no);
    boss->img = makeCharaPiece(v_.game.drawEnv(), UnitType::enemy, {boss->no, chara.atb});
    boss->img->xScale *= 2;
    boss->img->yScale *= 2;
    boss->insert(boss->img);
    boss->white = boss->newRect(0, 0, 2 * kGrid, 2 * kGrid);
    boss->white->setFillColor(255, 255, 255, 150);
    boss->white->isVisible = false;
    boss->type = UnitType::boss;
    boss->index = index;
    boss->dataNo = entry;
    boss->hp = boss->maxhp = intField(e, "hp");
    boss->lv = intField(e, "lv");
    boss->attack = intField(e, "attack");
    boss->speed = intField(e, "speed");
    std::array<std::optional<int>*, 5> slots{nullptr, &boss->skill1, &boss->skill2, &boss->skill3,
                                             &boss->skill4};
    for (int s = 1; s <= 4; ++s) {
        const std::string key = "skill" + std::to_string(s);
        // An absent key leaves the skill empty, and the range loop below skips it. A key whose
        // value is not a number reads as 0 and still counts as a skill.
        if (e.contains(key)) *slots[s] = intField(e, key.c_str());
    }
    boss->atb = chara.atb;
    boss->special = intField(e, "special");
    boss->sp = 0;
    boss->spMax = chara.sp;
    boss->hpGauge =
        makeGauge(*boss, 90, 5, {platform::Color{0, 0, 0}, platform::Color{235, 45, 0}});
    updateGauge(boss->hp, boss->maxhp, boss->hpGauge, platform::Point{0, 48});

    const RangeBuild attack = makeRange(scripts_, UnitType::boss, intField(e, "range"));
    boss->range = attack.cells;
    // The shift undoes the half-cell offset of the boss's centre, so the squares are counted from
    // the anchor cell.
    boss->rangeImage = makeOverlay(*boss, attack.overlay, -kBossHalf, kBossHalf);
    for (int s = 1; s <= 4; ++s) {
        if (!*slots[s]) continue;
        const RangeBuild r =
            makeSkillRange(rangeFiles_, UnitType::boss, skillRangeNo(**slots[s]), s);
        boss->skillRange[s] = r.cells;
        boss->skillRangeImage[s] = makeOverlay(*boss, r.overlay, -kBossHalf, kBossHalf);
    }
    boss->specialRange =
        makeSkillRange(rangeFiles_, UnitType::boss, getSpecialData(boss->special).range, 3).cells;
    finishUnit(*boss);
    v_.state().enemyData[index] = boss;
    v_.bossMapFunc("set", col, row, boss);
    return boss;
}

// A block has no parameters, gauge or overlays, only 10 hp and a picture stretched to one cell.
// Off the grid it returns null without a warning.
UnitPtr FieldUnits::blockCharaSet(int col, int row, int index) {
    const MapCell* c = v_.cell(col, row);
    if (!c) return nullptr;
    UnitPtr block = newUnit(c->x, c->y);
    auto img = setImage(v_.game.drawEnv(), *block,
                        "image/document/map/block/" + v_.state().stageParams.block + ".png");
    // The tests keep a picture of width or height 0 out of the division; it keeps its scale.
    if (img->width() > 0) img->xScale = kGrid / img->width();
    if (img->height() > 0) img->yScale = kGrid / img->height();
    block->img = img;
    block->type = UnitType::block;
    block->index = index;
    block->hp = block->maxhp = 10;
    v_.state().blockData[index] = block;
    v_.placeUnit(block, col, row);
    return block;
}

void FieldUnits::startCharaSetting() {
    for (int slot = 1; slot <= 6; ++slot) {
        if (!v_.state().playerChara[slot]) continue;
        UnitPtr unit = playerCharaSet(slot, slot, v_.state().bottomLine - 2);
        // Drawn below the map so that the march walks it up onto its cell.
        if (unit) unit->y = cellCentreY(v_.rows()) + kGrid;
    }
    // The last row loaded is bottomLine - kWindowDepth. allMove lowers bottomLine by one and loads
    // at the same offset, so from 30 the first scroll loads 29 - kWindowDepth, and no row is
    // missed or loaded twice.
    for (int row = v_.state().bottomLine; row >= v_.state().bottomLine - kWindowDepth; --row)
        v_.map().laodObject(row);
}

}  // namespace game
