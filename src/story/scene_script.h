#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

// Reads the authored scene files: a compact line form that expands into the story player's
// steps.
//
//   # a comment                 blank lines and comments are skipped
//   name navi ルル              the label of a slot's speeches, for the rest of the file
//   == stage_1_2 3              a scene: its key and the map whose tiles lay the backdrop
//   OPS | TEXT                  one step: operations, then its text
//   OPS                         a silent step (one blank, auto; so is "OPS |" with no text)
//
// Operations, separated by blanks:
//   +S=F@X,Y[,-][,aA][,rR]     put the picture F into slot S at X, Y facing right (",-" faces
//                              left: xScale -0.75), with alpha A and rotation R when given
//   %S=F                       change the picture of slot S, keeping where it stands
//   >S:MOVES                   move slot S: MOVES is comma separated X, xN, yN, aN (alpha), tN
//                              (time in ms); a bare number is x
//   S.jump S.turn S.shake S.rev  the player's movements
//   @S @S^ @S! @S~             a tail at slot S; ^ also jumps, ! shakes, ~ turns
//   -S                         remove slot S's picture
//   #S                         tint slot S dark grey (a figure not yet revealed)
//   &                          the step goes on by itself
// Whole-line stagings, each one silent auto step: "dim S..." and "undim S..." (alpha 0.25 and
// back, 500 ms), "blackout" and "return" (every slot, the tiles too, 500 ms), "fadeout [MS]"
// (the closing fade of every slot, 500 ms unless given).
// Text: "/" breaks a line; a speech gets the label of its first tail's slot unless it starts
// with "[label]" (an explicit label) or "[]" (a narration); "||" starts a second speech, which
// takes the second tail's label. Picture shorthands: nK "navi/K", cN "document/chara_b/N",
// mobK "document/mob/K", wN_K "document/weapon/N_K", blkN "document/map/block/N", deep
// "battle/deepest"; anything else is a path below "image/".
//
// Main and event areas (ids below 2000) spell the long keys and all five lists in every step
// and change a picture with its full params; sub areas write p and m, change a picture without
// params and leave out empty del and newimg lists.

namespace game {

struct AuthoredScene {
    std::string key;
    platform::Json steps;  // a list of steps in the player's form
};

struct SceneScript {
    std::vector<AuthoredScene> scenes;
    std::vector<std::string> problems;  // "line N: what", empty when the file reads cleanly
};

SceneScript readSceneScript(std::string_view text);

// The area id of a scene key ("area_7", "stage_7_2", "stage_7_2_e" give 7), or -1.
int sceneKeyArea(std::string_view key);

}  // namespace game
