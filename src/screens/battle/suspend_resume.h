#pragma once

// The suspend record of a quest or arena battle: what the field is written as, its save and
// reset on the server, and the field rebuilt from it when the battle is resumed.

#include <functional>
#include <memory>
#include <string>

#include "platform/json.h"
#include "screens/battle/battle_part.h"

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

// Rebuilds the field from view.breaksData (and breaksMap) and opens the input phase.
void restoreSuspended(ModeGame& view);

}  // namespace game
