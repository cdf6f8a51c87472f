/*
 * Opens the shared status card and sound options on behalf of the battle. StandardPanels adapts
 * the interface's plain group references to the shared pointers that the free functions are given.
 */
#include "screens/battle/battle_panels.h"

#include <string_view>

#include "core/sound_options.h"
#include "rules/status_card.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

// The layer must already be owned by a shared_ptr; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::shared_ptr<platform::Group> groupOf(platform::Group& layer) {
    return std::static_pointer_cast<platform::Group>(layer.shared_from_this());
}

class StandardPanels final : public BattlePanels {
  public:
    explicit StandardPanels(ModeGame& screen) : v_(screen) {}

    void makeStatusWindow(const UnitParams& params, platform::Group& layer, const std::string& mode,
                          std::function<void()> onClose) override {
        // The game:: prefix is needed, since the member of the same name hides the free function.
        game::makeStatusWindow(v_, params, groupOf(layer), std::string_view(mode),
                               std::move(onClose));
    }
    void makeOption(platform::Group& layer, double y) override {
        game::makeOption(v_.game, groupOf(layer), y);
    }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<BattlePanels> makeBattlePanels(ModeGame& screen) {
    return std::make_unique<StandardPanels>(screen);
}

}  // namespace game
