#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets.h"
#include "screens/units/target_grid.h"

namespace game {

struct PaidChain;

// Strengthening: up to ten units fed to one target for gold. The post {index} starts on the
// material choice for that unit.
class ModeStr : public TargetGridView {
  public:
    using TargetGridView::TargetGridView;
    void init(const Post& post) override;
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        int afterLv = 0;
        std::int64_t addEXP = 0;
        // The gauge animation: the level and EXP shown, and the EXP still to show.
        int beforeLv = 0;
        std::int64_t beforeEXP = 0;
        std::int64_t exp = 0;
        int lvups = 0;
        int newSkills = 0;
        bool animating = false;

        std::shared_ptr<platform::Group> popupTexts;
        std::shared_ptr<platform::DisplayObject> veil, popupOk, question, lvText, expText;
        std::vector<platform::ObjectPtr> popupPieces;
        std::optional<Gauge> gauge;
        int beforeHp = 0;
        int beforeAttack = 0;
        int gaugeNo = 0;
    };
    std::optional<Visit> now;

    // Recounts the picks and, with a target, the EXP they give and the level it reaches.
    void selectCalc();

    // Gold first, the materials' rows deleted, then the target's `lv` and `exp`. Applies all
    // of it to memory: the gold, the materials out of UNITS, the target's new level.
    static PaidChain strengthenChain(Game& game, std::int64_t target,
                                     const std::vector<std::int64_t>& materials, std::int64_t sum);

  protected:
    void build() override;
    void drawHeader() override;
    void tapMaterial(const GridPiece& piece) override;

  private:
    void openPopup();
    void commit();
    void lvDraw(bool max = false);
    void expDraw(std::int64_t value, std::int64_t need);
    void lvup();
    void newSkill();
    // Moves the image from y to toY in 1000 ms, fading out over the last 300 ms, then deletes it.
    void riseAndFade(const std::string& image, double y, double toY, const std::string& name);
    void gaugeStep();
    void finishGauge();
};

}  // namespace game
