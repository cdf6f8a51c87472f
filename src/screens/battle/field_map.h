#pragma once

// The field's map: the grid built from the stage's map text (or a drawn one), its tiles and
// lines, the count of enemies to defeat, and the lines of objects spawned as they scroll into
// view.
//
// Names kept from the game's own terms, though they read oddly:
//   laodObject        "load object": spawns the enemies, boss and blocks of a map line as it
//                     scrolls into view

#include <string>
#include <vector>

#include "screens/battle/battle_grid.h"

namespace game {

class BattleScreen;

class FieldMap {
  public:
    explicit FieldMap(BattleScreen& v) : v_(v) {}

    void stageSetting();
    void laodObject(int row);
    void drawGridLine(int col, int row);
    // boss entry: whether the map character of the row counts among the enemies to defeat
    bool countsAsEnemyAt(char c, int row) const { return countsAsEnemy(c, row); }
    bool hasBossEntry(int entry) const;
    void decodeBossList();

  private:
    void buildGrid(const std::vector<std::string>& rows);
    void logMapFix(MapTextFix fix);
    bool countsAsEnemy(char c, int row) const;

    BattleScreen& v_;
};

}  // namespace game
