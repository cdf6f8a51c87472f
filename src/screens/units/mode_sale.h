#pragma once

#include <memory>
#include <vector>

#include "core/view.h"
#include "screens/units/unit_grid.h"

namespace game {

struct PaidChain;
class Game;

// Rarity × 100 + (lv − 1) × rarity × 10, plus the power of each "SaleUp" skill of the character.
std::int64_t salePrice(const UnitRecord& unit);
// The popup warns when one of the units' characters has rarity 3 or more.
bool saleWarning(const std::map<std::string, UnitRecord>& units,
                 const std::vector<std::int64_t>& indexes);

inline constexpr int kSaleCap = 10;

// The unit sale: up to ten free, unlocked units sold at once for gold.
class ModeSale : public GridView {
  public:
    using GridView::GridView;
    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    Picks picks;

    // The chain of a sale: the units' rows deleted first, the gold saved last. Takes the units
    // out of UNITS and sets the new gold in memory.
    static PaidChain saleChain(Game& game, const std::vector<std::int64_t>& indexes,
                               std::int64_t sum);

  private:
    void build();
    void drawHeader();
    void openPopup();
    void commit();
    void tapPiece(const GridPiece& piece);

    std::shared_ptr<platform::Group> marks_;
};

}  // namespace game
