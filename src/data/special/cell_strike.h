#pragma once

// What the cell-strike specials share: their cell sets as a party unit uses them, the strike
// on cells around the user (each victim looked up when the strike happens) and its kinds, and
// the points around the user that their effects are placed at.

#include "data/special/special_run.h"
#include "platform/display.h"
#include "screens/battle/battle_screen.h"

namespace game {

// The three columns centred on the user in the three rows ahead, in strike order.
const CellOffsets& blockAhead();
// The whole row two ahead, from any of the six columns.
const CellOffsets& rowTwoAhead();
// The eight neighbours, from the front-left corner round by the left side.
const CellOffsets& ringCells();

enum class StrikeKind {
    SpecialAtb,  // attack x power, the special's attribute
    OwnAtb,      // attack x power, the user's own attribute
    Fire,        // attack x power, attribute 1
    Plain,       // the user's normal hit
};

// Whether a list is turned by the direction sign (most are) or used as it stands (the
// symmetric ones).
enum class Facing { Turned, AsIs };

// The living opponent on the cell at the offset from the user's cell of now, or nothing.
UnitPtr victimAt(const SpecialFiring& f, BattleScreen::Offset o, Facing facing = Facing::Turned);
// One blow of the kind on a victim still alive and not moving; power and attribute are read
// from the record now.
void hitAs(const SpecialFiring& f, const UnitPtr& victim, StrikeKind kind);
// Each cell in list order, its victim looked up and struck.
void strikeCells(const SpecialFiring& f, const CellOffsets& cells, StrikeKind kind,
                 Facing facing = Facing::Turned);
// The same at ms, while the user stands.
void strikeCellsAt(const SpecialFiring& f, double ms, CellOffsets cells, StrikeKind kind,
                   Facing facing = Facing::Turned);

// The map point of the cell centre at the offset from the user's position of now.
platform::Point cellCentre(const SpecialFiring& f, BattleScreen::Offset o,
                           Facing facing = Facing::Turned);
// N px ahead of the user: its y minus N x d.
double ahead(const SpecialFiring& f, double px);
// A veil up over 300 ms from now and down over the next 300, then removed.
void riseAndFall(const SpecialFiring& f, double r, double g, double b, double a);

}  // namespace game
