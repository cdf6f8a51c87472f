/*
 * Draws a small panel with two on/off switches, one for sound effects and one for music. Both go
 * through the same drawing routine, driven by a constant record that gives the images, the place,
 * the test for "on" and the flip. A press flips and saves the volume, then replaces that switch's
 * group with a new one, so the picture follows the volume.
 */
#include "core/sound_options.h"

#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"

namespace game {

namespace {

constexpr platform::Color kLabelColour{80, 0, 0, 255};

// One switch: its slot in the handle, its images, its place and what a press does.
struct Switch {
    std::shared_ptr<platform::Group> SoundOptions::*slot;
    const char* name;
    const char* onImage;
    const char* offImage;
    double x;
    bool (*isOn)(Game&);
    void (*flip)(Game&);
};

void flipSE(Game& game) {
    game.sound.volume = game.sound.volume == 0 ? 1 : 0;
    game.files.dataSaveSys("seVol", platform::numberToText(game.sound.volume));
}

// Any volume but 0 counts as on, so switching the music off and on again ends at defVolume, not at
// the level it had before.
void flipBGM(Game& game) {
    BgmPlayer& bgm = game.bgm;
    bgm.volume = bgm.volume == 0 ? bgm.defVolume : 0;
    // The music now playing is heard at the new volume at once.
    if (bgm.bgm_channel != 0) game.platform.audio().setVolume(bgm.bgm_channel, bgm.volume);
    game.files.dataSaveSys("bgmVol", platform::numberToText(bgm.volume));
}

// The press handlers keep a reference to these records, so they must outlive every panel, as
// namespace constants do.
const Switch kSE{&SoundOptions::setSE,
                 "setSE",
                 "image/ui/button_se_on.png",
                 "image/ui/button_se_off.png",
                 110,
                 [](Game& g) { return g.sound.volume != 0; },
                 flipSE};
const Switch kBGM{&SoundOptions::setBGM,
                  "setBGM",
                  "image/ui/button_bgm_on.png",
                  "image/ui/button_bgm_off.png",
                  210,
                  [](Game& g) { return g.bgm.volume != 0; },
                  flipBGM};

void drawSwitch(Game& game, const std::weak_ptr<platform::Group>& group,
                const std::shared_ptr<SoundOptions>& opts, const Switch& sw, double y) {
    auto g = group.lock();
    if (!platform::alive(g)) return;
    // A reference into the handle: storing the new group through it is what lets the returned
    // handle follow the redraws.
    auto& slot = (*opts).*sw.slot;
    slot = del(slot);
    slot = g->newGroup();
    slot->name = sw.name;
    auto img = setImage(game.drawEnv(), *slot, sw.isOn(game) ? sw.onImage : sw.offImage);
    img->xScale = img->yScale = 0.5;
    slot->x = sw.x;
    slot->y = y + 10;
    // The handle owns the slot's group and that group owns the handler, so a strong pointer here
    // would keep them alive for good.
    std::weak_ptr<SoundOptions> weak = opts;
    Push(game, slot, [&game, group, weak, &sw, y](const platform::TapEvent&) {
        auto o = weak.lock();
        if (!o) return;
        // The flip comes before the redraw because isOn reads the volume to pick the image.
        sw.flip(game);
        drawSwitch(game, group, o, sw, y);
    });
}

}  // namespace

std::shared_ptr<SoundOptions> makeOption(Game& game, const std::shared_ptr<platform::Group>& group,
                                         double y) {
    const DrawEnv env = game.drawEnv();
    auto panel = setImage(env, *group, "image/ui/window_s.png");
    panel->x = 160;
    panel->y = y;
    panel->xScale = panel->yScale = 0.5;
    auto label = drawText(env, game.text("sound.volume"), 0, 0, 16, kLabelColour, TextStyle::Plain);
    group->insert(label);
    label->x = 160;
    label->y = y - 30;
    auto opts = std::make_shared<SoundOptions>();
    // The switches' handlers hold the handle weakly; the panel group keeps it alive.
    group->attached["soundOptions"] = opts;
    drawSwitch(game, group, opts, kSE, y);
    drawSwitch(game, group, opts, kBGM, y);
    return opts;
}

}  // namespace game
