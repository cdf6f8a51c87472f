#pragma once

// The battle's controls and counters: the move bar and the special bar, the counters along the
// top, the pause menu with its save, option and give-up windows, and the labels of the stage.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "screens/battle/battle_part.h"

namespace game {

class ModeGame;

class BattleControls : public BattlePart {
  public:
    explicit BattleControls(ModeGame& v) : v_(v) {}

    void enter() override;
    void leave() override;

    // The layers above the map and the controls on them.
    void buildControls();
    int addGold(int n);
    void viewUpdate();
    void buttonPushEff(const platform::ObjectPtr& at, std::string_view name);
    void buttonEff();
    void setSpButton(std::string_view kind);
    void openPauseMenu();
    void closePauseMenu();
    // The special button: acts only when the selected unit's special can be fired.
    void tapSpecial();
    std::string areaLabel() const;
    std::string stageLabel() const;

  private:
    // A veil that takes every touch, over the layer's other children.
    void veil(platform::Group& layer);
    // A yes/no window in popBGroup; no closes it.
    void confirm(const std::string& title, const std::string& body, std::function<void()> onYes);
    void buildCounters();
    void drawCounter(const std::string& name, const std::string& text, double x);

    ModeGame& v_;
    // This visit's special bar texts: the name, description and close.
    std::optional<std::vector<platform::ObjectPtr>> spTexts_;
};

std::unique_ptr<BattleControls> makeBattleControls(ModeGame& screen);

}  // namespace game
