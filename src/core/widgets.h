#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/draw_kit.h"
#include "core/unit_type.h"
#include "platform/platform.h"

namespace game {

// "image/ui/button.png" at scale 0.5 with the label on it (size 13, at x 1);
// a label 42 points wide or wider is squeezed to 42. Make it a button with Push.
std::shared_ptr<platform::Group> makeFreeButton(const DrawEnv& env, std::string_view label,
                                                std::optional<platform::Color> rgba = std::nullopt,
                                                TextStyle style = TextStyle::Full);

// What the unit token shows of a character. The frame knows no master data:
// callers fill it from the character's record.
struct CharaPieceInfo {
    int no = 0;   // character number: the art "image/document/chara/" + no + ".png"
    int atb = 0;  // attribute 0-5: chooses the base and the frame
};

// The 51 x 51 unit token: base, character art and frame, centred, with the
// enemy mark for kind enemy; `chara` is the art, so a screen can darken it.
class CharaPiece : public platform::Group {
  public:
    explicit CharaPiece(platform::Stage* stage) : platform::Group(stage) {}
    std::shared_ptr<platform::Image> chara;
};
std::shared_ptr<CharaPiece> makeCharaPiece(const DrawEnv& env, UnitType kind,
                                           const CharaPieceInfo& info);

// A bar gauge: the fill over its background, both centred at (0, 0) of the
// group at first; baseX is the x of the bar's left edge.
struct Gauge {
    std::shared_ptr<platform::Rect> fill;
    std::shared_ptr<platform::Rect> base;
    double baseX = 0;
};
// colours: the background, then the fill.
Gauge makeGauge(platform::Group& group, double width, double height,
                const std::pair<platform::Color, platform::Color>& colours);
// Shows value out of max (max above 0) from the left edge; a value of 0 or
// less hides the fill, and one above max reaches past the background. A
// position moves the whole gauge; a colour recolours the fill.
void updateGauge(double value, double max, Gauge& gauge,
                 std::optional<platform::Point> position = std::nullopt,
                 std::optional<platform::Color> rgba = std::nullopt);

// The selection cursor: "image/battle/select_1.png" under a pulsing
// "image/battle/select_2.png", both at scale 0.5.
std::shared_ptr<platform::Group> makeSelectCursor(const DrawEnv& env);

// The piece (shard) image "image/piece/" + atb + "_" + rare + ".png" of a
// character of that attribute and rarity; scale and place are the caller's.
std::shared_ptr<platform::Image> makeDropPiece(const DrawEnv& env, int atb, int rare);

}  // namespace game
