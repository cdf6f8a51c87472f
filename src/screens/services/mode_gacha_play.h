#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/unit_row.h"
#include "core/view.h"
#include "rules/unit_growth.h"

namespace game {

// The jingle of a reveal by the best rarity drawn.
std::string gachaJingle(int maxRare);
// Where the token of unit k (from 2, in sorted order) stands at the reveal.
platform::Point gachaTokenPlace(int k);

// After a pull: two circles sink to the floor, a piece falls per unit, the
// units are revealed (the best large with its stars, the rest as tokens),
// then one card each; the way out is back to the summon shop on the same
// summon. It reads only its post and the master data.
class ModeGachaPlay : public View {
  public:
    using View::View;

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void touch(const platform::TouchEvent& e) override;
    void final() override;

    // Shows card k (from 1) of getData.
    void showCard(int k);
    // Back to the summon shop, once.
    void backToShop();

    // What play() does next, each step once: the circles, the next unit's drop, the reveal, the
    // cards; Idle waits for a delay or a tap.
    enum class Step { Idle, Circles, Drop, Reveal, Cards };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Circles;
        int gachaCase = 1;
        int qty = 1;
        std::vector<UnitRecord> getData;
        int maxRare = 0;
        int viewIndex = 1;
        int listIndex = 0;
        std::optional<UnitParams> statusData;
        bool viewFlag = false;
        std::shared_ptr<platform::Group> group;
        std::shared_ptr<platform::Group> square;
        std::shared_ptr<platform::Image> square_3;
        std::shared_ptr<platform::Image> flashA;
        std::shared_ptr<platform::Group> cardGroup;
        std::shared_ptr<platform::Group> popGroup;
        std::shared_ptr<platform::Group> controls;
        bool leaving = false;
    };
    std::optional<Visit> now;

  private:
    void circles();
    void dropStep();
    void reveal();
    void cards();
    int rareOf(const UnitRecord& u) const;
    void spin(const std::shared_ptr<platform::Image>& circle, double turn);
};

}  // namespace game
