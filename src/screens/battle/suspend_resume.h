#pragma once

// The suspend record of a quest or arena battle: what the field is written as, its save and
// reset on the server, and the field rebuilt from it when the battle is resumed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "screens/battle/battle_grid.h"
#include "screens/battle/battle_part.h"
#include "screens/battle/battle_state.h"

namespace game {

class ModeGame;

class SuspendRecord : public BattlePart {
  public:
    // Saves the running battle as the player's record; done follows the saved reply (at once
    // where no record is kept). A failed save shows the network alert and calls nothing.
    virtual void breaksFunc(std::function<void()> done) = 0;
    // Empties the record and stops the defeat sound.
    virtual void breaksReset() = 0;
    // The resume branch of the start: the field rebuilt from breaksData.
    virtual void breaksRestore() = 0;
};

std::unique_ptr<SuspendRecord> makeSuspendRecord(ModeGame& screen);

// The suspend data of the running battle (the record's `data`). The helper's `party` is dropped
// from the screen's record as well.
platform::Json suspendData(ModeGame& view);

// The map text as the record keeps it: every line end as the letter "n", and back.
std::string mapToRecord(const std::string& map);
std::string mapFromRecord(const std::string& text);

// A unit of the record's map, under its lower-left cell for a boss.
struct SuspendedUnit {
    struct State {
        std::string name;
        int turns = 0;
        double plus = 0;
        bool operator==(const State&) const = default;
    };
    int col = 0;
    int row = 0;
    std::string type;
    int dataNo = 0;
    int index = 0;
    double hp = 0;
    double sp = 0;
    std::vector<State> abnormality;  // those with turns left, in the list's order
};

struct SuspendedGold {
    CellPos at;
    int qty = 0;
};

struct SuspendedItem {
    std::string type;
    std::string setType;
    CellPos at;
    int turn = 0;
    double power = 0;
};

// What a suspend record's data holds, read without the field: a missing or unreadable value
// reads as the field's start value.
struct SuspendedBattle {
    std::optional<int> bottomLine;
    int turn = 0;
    int gold = 0;
    std::vector<int> getUnit;
    int enemyQty = 0, enemyMax = 0, enemyBuster = 0, deadCount = 0;
    std::optional<int> getPiece;
    int enemyDataIndex = 1, blockDataIndex = 1;
    std::map<int, KillEntry> enemyKillList;
    int enemyKillListIndex = 1;
    std::vector<SuspendedUnit> units;
    std::vector<SuspendedGold> goldData;  // piles worth something
    std::vector<SuspendedItem> itemData;
};

// Reads a record's data (the JSON suspendData writes); anything but an object reads as empty.
SuspendedBattle readSuspendRecord(const platform::Json& data);

// Rebuilds the field from view.breaksData (and breaksMap) and opens the input phase.
void restoreSuspended(ModeGame& view);

}  // namespace game
