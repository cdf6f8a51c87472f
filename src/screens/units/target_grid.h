#pragma once
// The screens that choose a target and then units to use up on it (strengthening, limit
// break): the two phases on the grid, the target in the header, the counter and cost plates.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "screens/units/unit_grid.h"

namespace game {

// A black veil over the stage that takes every touch and tap, and the window image at the
// stage centre, in `group` (emptied first).
void popupFrame(View& view, platform::Group& group, const std::string& windowImage);
// True when every index names a unit of UNITS (a commit sent twice finds its materials gone).
bool allOwned(const std::map<std::string, UnitRecord>& units,
              const std::vector<std::int64_t>& indexes);

// A plain text centred at (x, y) in `group`.
std::shared_ptr<platform::Group> putText(const DrawEnv& env, platform::Group& group,
                                         const std::string& text, double size,
                                         std::optional<platform::Color> colour, double x, double y,
                                         const std::string& name = "");
// A half-scale Push button of the popup at (x, y).
platform::ObjectPtr popupButton(View& view, platform::Group& group, const std::string& image,
                                double x, double y, const std::string& name,
                                std::function<void()> onTap);

class TargetGridView : public GridView {
  public:
    using GridView::GridView;

    // This visit's choice: made by enterTargetGrid (from init), dropped by leaveTargetGrid.
    struct TargetChoice {
        std::optional<std::int64_t> selectIndex;
        Picks picks;
        std::shared_ptr<platform::Group> marks;
        GridScreen targetScreen = GridScreen::StrTarget;
    };
    std::optional<TargetChoice> choice;

  protected:
    // With a target the back button drops it; without one it leaves for the unit menu.
    void back() override;
    virtual void dropTarget();
    // The load step reads LOCK afresh.
    void loadStep() override;
    // A tap on a choosable piece while a target is chosen; and the choice of a target.
    virtual void tapMaterial(const GridPiece& piece) = 0;
    virtual void targetChosen() {}
    const UnitRecord* target() const;

    // The grid (enterGrid) with the target chosen beforehand, if `index` names a unit.
    void enterTargetGrid(std::optional<std::int64_t> index, GridScreen targetScreen, double windowY,
                         const std::string& titleImage);
    void leaveTargetGrid();
    // The grid of every unit but the target, in the target or the material variant.
    void buildTargetGrid(GridScreen targetScreen, GridScreen materialScreen,
                         std::function<std::string(const UnitRecord&)> levelText);
    // A tap in the material phase: chosen or unchosen with its mark, or the shake at the cap.
    // True when the choice changed.
    bool toggleMaterial(const GridPiece& piece, std::int64_t price, int cap);
    // The target's piece at (40, 122.5) with its card on a tap and its lock key.
    void drawTargetPiece();
    // The counter and cost plates from x 110 and OK at (275, 125), inert while `enabled` is
    // false; the counter red from `cap` on, the sum red above the gold.
    void drawPickPlates(int cap, bool enabled, std::function<void()> onOk);
};

}  // namespace game
