/*
 * Draws the numbers of the top bar and slides the two gauge covers to match. Each draw function
 * reads the play state, returns early when the rows it needs are missing, and hands its text to
 * drawHudText. The HUD state keeps one weak slot per text, through which the next draw finds and
 * deletes the previous one. refreshHeader redraws them all, drawHeaderNumber a single one.
 */
#include "rules/header_numbers.h"

#include <string>

#include "core/game.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "rules/rule_formulas.h"
#include "rules/unit_growth.h"

namespace game {

namespace {

using Edge = HudText::Edge;

constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};
constexpr double kGaugeStart = 152;
constexpr double kGaugeLength = 163;

HudState& hud(View& view) {
    return view.game.ui.hud;
}

// Compares the layer's direct children only; the first match wins, and nullptr means the cover has
// not been built.
std::shared_ptr<platform::DisplayObject> namedChild(platform::Group& layer, const char* name) {
    for (const auto& c : layer.children())
        if (c->name == name) return c;
    return nullptr;
}

// The cover's left edge at the percentage, its centre at y.
void moveCover(View& view, const char* name, double percent, double y) {
    auto cover = namedChild(*view.gm.front_ui(), name);
    if (!cover) return;  // no HUD built: only the number is drawn
    // The cover is placed by its centre, hence the half width: at 50 percent the left edge is
    // 233.5 and x becomes 318.5.
    cover->x = gaugeCoverLeft(percent) + kGaugeCoverWidth / 2;
    cover->y = y;
}

std::string number(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

// Each percent is 1.63 points: 0 gives 152, 50 gives 233.5 and 100 gives 315.
double gaugeCoverLeft(double percent) {
    return kGaugeStart + kGaugeLength / 100 * percent;
}

void drawHudText(View& view, platform::WeakObject& slot, std::string_view text,
                 const HudText& how) {
    if (auto old = slot.lock()) del(old);
    // Drawn at the origin first, because the text's extent is known only once it exists. With
    // bounds from -12 to 12, a right edge wanted at 105 puts the group at x 93.
    auto group = drawText(view.game.drawEnv(), text, 0, 0, how.size, how.rgba, how.style);
    view.gm.front_ui()->insert(group);
    const platform::Bounds b = group->localBounds();
    group->x = how.x - (how.edge == Edge::Right ? b.xMax : b.xMin);
    group->y = how.y - (b.yMin + b.yMax) / 2;
    slot = group;
}

void drawGold(View& view) {
    const auto& players = view.game.state.PLAYERS;
    if (!players) return;
    drawHudText(view, hud(view).players_gold, number(players->gold),
                {10, kDarkRed, TextStyle::Plain, Edge::Right, 105, 40});
}

void removeGoldText(View& view) {
    if (auto old = hud(view).players_gold.lock()) del(old);
    hud(view).players_gold.reset();
}

void drawDiamond(View& view) {
    const auto& players = view.game.state.PLAYERS;
    // A stopped timer leaves the diamond text as it is; hudTick calls this again on its ticks.
    if (!players || !view.game.ui.TimeFnc) return;
    drawHudText(view, hud(view).players_diamond, number(players->diamond),
                {10, kDarkRed, TextStyle::Plain, Edge::Right, 210, 40});
}

void drawUnitQty(View& view) {
    const auto& state = view.game.state;
    if (!state.PLAYERS) return;
    const auto count = static_cast<std::int64_t>(state.UNITS.size());
    // The count ends at x 282 and the capacity text starts there, so the two read as one number
    // pair at any length. A count equal to the capacity stays dark red.
    drawHudText(view, hud(view).players_units, number(count),
                {10, count > state.PLAYERS->unit ? kRed : kDarkRed, TextStyle::Plain, Edge::Right,
                 282, 40});
    drawHudText(view, hud(view).players_unitsB, "/" + number(state.PLAYERS->unit),
                {8, kDarkRed, TextStyle::Plain, Edge::Left, 282, 40});
}

void drawExpGauge(View& view) {
    const auto& state = view.game.state;
    if (!state.PLAYERS || !state.MASTERS) return;
    const std::int64_t need = getExpTable(1, static_cast<int>(state.MASTERS->lv));
    drawHudText(view, hud(view).players_exp,
                view.game.text("hud.left", {number(need - state.PLAYERS->exp)}),
                {10, {255, 255, 255, 255}, TextStyle::Shadow, Edge::Right, 310, 7});
    // With 200 needed and 50 gained the text says 150 and the cover stands at 25 percent. The
    // casts matter: dividing the integers would give 0 until the level is full.
    moveCover(view, kExpBar,
              static_cast<double>(state.PLAYERS->exp) / static_cast<double>(need) * 100,
              kExpGaugeY);
}

void drawPowerGauge(View& view) {
    const auto& state = view.game.state;
    if (!state.PLAYERS || !state.MASTERS) return;
    const std::int64_t max = getPower(state.MASTERS->lv);
    drawHudText(view, hud(view).players_power, number(state.PLAYERS->power) + "/" + number(max),
                {10, {255, 255, 255, 255}, TextStyle::Shadow, Edge::Left, 152, 22});
    // Stamina may exceed its maximum: 15 of 10 gives 150 percent and moves the cover past the
    // gauge's end.
    moveCover(view, kPowerBar,
              static_cast<double>(state.PLAYERS->power) / static_cast<double>(max) * 100,
              kPowerGaugeY);
}

void refreshHeader(View& view) {
    drawGold(view);
    drawDiamond(view);
    drawUnitQty(view);
    drawExpGauge(view);
    drawPowerGauge(view);
}

// The parameter hides the number() helper inside this function. makeMenu installs the function as
// the HUD's redraw hook.
void drawHeaderNumber(View& view, HeaderNumber number) {
    switch (number) {
        case HeaderNumber::Gold:
            drawGold(view);
            break;
        case HeaderNumber::Diamond:
            drawDiamond(view);
            break;
        case HeaderNumber::Units:
            drawUnitQty(view);
            break;
        case HeaderNumber::Exp:
            drawExpGauge(view);
            break;
        case HeaderNumber::Power:
            drawPowerGauge(view);
            break;
    }
}

}  // namespace game
