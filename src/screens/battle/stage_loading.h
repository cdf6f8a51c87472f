#pragma once

// Where the stage comes from, its enemy kinds, the start, and the tutorial's guide messages.

#include <memory>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "screens/battle/battle_part.h"

namespace game {

class ModeGame;

class StageLoading : public BattlePart {
  public:
    explicit StageLoading(ModeGame& v) : v_(v) {}

    void loadStage();
    void startStage();
    void story(int n);
    // Places the party; a post's "startGauge" (the test entry's) fills every gauge to it, its
    // "startField" lays gold and items.
    void placeParty();

  private:
    void onStageRow(const HttpResult& r);
    // Why a quest or score-battle stage just built cannot be fought (its lists are not JSON,
    // or it holds nothing to defeat); empty when it can.
    std::string unreadableStage() const;
    void storyMessage(int n, std::vector<std::string> pages, std::vector<std::string> navi,
                      bool upper);

    ModeGame& v_;
};

std::unique_ptr<StageLoading> makeStageLoading(ModeGame& screen);

}  // namespace game
