#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "screens/units/evolution_rules.h"
#include "screens/units/unit_grid.h"

namespace game {

struct PaidChain;

// Evolution: a unit at its character's base cap becomes the next form, using up the units
// its evolution names and gold; the cut-scene follows.
class ModeEvolution : public GridView {
  public:
    using GridView::GridView;
    void init(const Post& post) override;
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        UnitCounts counts;
        // The open popup's unit, its materials and whether OK works.
        std::int64_t popupIndex = 0;
        std::vector<EvolPick> picks;
        std::vector<std::int64_t> indexList;
        bool possible = false;
        std::shared_ptr<platform::Group> popupTexts;
    };
    std::optional<Visit> now;

    // Gold first, the materials' rows deleted, then the unit's `lv`, `no` and `exp`; applied
    // to memory at once (`limit` stays).
    static PaidChain evolutionChain(Game& game, std::int64_t index,
                                    const std::vector<std::int64_t>& materials);

  protected:
    void loadStep() override;
    void build() override;

  private:
    void layGrid();
    void openPopup(std::int64_t index);
    void commit();
};

}  // namespace game
