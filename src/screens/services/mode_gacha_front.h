#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/unit_row.h"
#include "core/view.h"
#include "platform/json.h"
#include "rules/diamond_log.h"
#include "screens/services/gacha_showcase.h"

namespace game {

// The summon shop: the offered summons by case, their tabs, the showcase of the
// shown summon's units and its lineup list, the balance and the pull buttons; a
// pull pays, draws and adds its units as one paid chain, then plays the cut-scene.
class ModeGachaFront : public View {
  public:
    using View::View;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // What play() does next: draw the summon panel, or nothing.
    enum class Step { Idle, DrawPanel };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Idle;
        // The shown case and the summons read, by case "1", "2", "3".
        int gachaCase = 1;
        std::map<std::string, platform::Json> gacha;
        int gachaCount = 0;
        std::vector<UnitRecord> getData;
        // The screen's group: the fixed parts, the summon panel with the showcase, the lineup list
        // over it and, on top, the diamond shop, which leaves with the screen.
        std::shared_ptr<platform::Group> group, panel, showcaseGroup, listGroup, popGroup;
        std::shared_ptr<platform::Image> magicSquare;
        std::unique_ptr<GachaShowcase> showcase;
    };
    std::optional<Visit> now;

    // The pull road with 1 or 10 pulls.
    void pull(int qty);
    // The unit-slot offer.
    void addUnitMaxFunc();
    // 10000 gold for 50 diamonds.
    void buyGold();

  private:
    void loaded(const platform::Json& rows);
    void drawPanel();
    void confirmed(int qty);
    void openShop();
    // One save of the service's column and the price, then the log.
    void buyWithDiamonds(const char* column, std::int64_t value, DiamondLogCase logCase,
                         std::function<std::string()> doneText);

    void openLineup();
};

}  // namespace game
