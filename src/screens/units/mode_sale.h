#pragma once

#include <memory>
#include <optional>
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
    void final() override;

    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Picks picks;
        std::shared_ptr<platform::Group> marks;
    };
    std::optional<Visit> now;

    // The chain of a sale: the units' rows deleted first, the gold saved last. Takes the units
    // out of UNITS and sets the new gold in memory.
    static PaidChain saleChain(Game& game, const std::vector<std::int64_t>& indexes,
                               std::int64_t sum);

  protected:
    void loadStep() override;
    void build() override;
    void drawHeader() override;

  private:
    void openPopup();
    void commit();
    void tapPiece(const GridPiece& piece);
};

}  // namespace game
