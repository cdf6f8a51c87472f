#include "core/sound_options.h"

#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/push_button.h"

namespace game {

namespace {

constexpr platform::Color kLabelColour{80, 0, 0, 255};

void drawSE(Game& game, const std::weak_ptr<platform::Group>& group,
            const std::shared_ptr<SoundOptions>& opts, double y);
void drawBGM(Game& game, const std::weak_ptr<platform::Group>& group,
             const std::shared_ptr<SoundOptions>& opts, double y);

std::shared_ptr<platform::Group> drawSwitch(Game& game, platform::Group& parent,
                                            const std::string& path, double x, double y) {
    auto sw = parent.newGroup();
    auto img = setImage(game.drawEnv(), *sw, path);
    img->xScale = img->yScale = 0.5;
    sw->x = x;
    sw->y = y;
    return sw;
}

void drawSE(Game& game, const std::weak_ptr<platform::Group>& group,
            const std::shared_ptr<SoundOptions>& opts, double y) {
    auto g = group.lock();
    if (!platform::alive(g)) return;
    opts->setSE = del(opts->setSE);
    const bool on = game.sound.volume != 0;
    opts->setSE = drawSwitch(
        game, *g, on ? "image/ui/button_se_on.png" : "image/ui/button_se_off.png", 110, y + 10);
    opts->setSE->name = "setSE";
    std::weak_ptr<SoundOptions> weak = opts;
    Push(game, opts->setSE, [&game, group, weak, y](const platform::TapEvent&) {
        auto o = weak.lock();
        if (!o) return;
        game.sound.volume = game.sound.volume == 0 ? 1 : 0;
        game.files.dataSaveSys("seVol", platform::numberToText(game.sound.volume));
        drawSE(game, group, o, y);
    });
}

void drawBGM(Game& game, const std::weak_ptr<platform::Group>& group,
             const std::shared_ptr<SoundOptions>& opts, double y) {
    auto g = group.lock();
    if (!platform::alive(g)) return;
    opts->setBGM = del(opts->setBGM);
    const bool on = game.bgm.volume != 0;
    opts->setBGM = drawSwitch(
        game, *g, on ? "image/ui/button_bgm_on.png" : "image/ui/button_bgm_off.png", 210, y + 10);
    opts->setBGM->name = "setBGM";
    std::weak_ptr<SoundOptions> weak = opts;
    Push(game, opts->setBGM, [&game, group, weak, y](const platform::TapEvent&) {
        auto o = weak.lock();
        if (!o) return;
        BgmPlayer& bgm = game.bgm;
        bgm.volume = bgm.volume == 0 ? bgm.defVolume : 0;
        if (bgm.bgm_channel != 0) game.platform.audio().setVolume(bgm.bgm_channel, bgm.volume);
        game.files.dataSaveSys("bgmVol", platform::numberToText(bgm.volume));
        drawBGM(game, group, o, y);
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
    auto label = drawText(env, "SE・BGM音量", 0, 0, 16, kLabelColour, TextStyle::Plain);
    group->insert(label);
    label->x = 160;
    label->y = y - 30;
    auto opts = std::make_shared<SoundOptions>();
    // The switches' handlers hold the handle weakly; the panel group keeps it alive.
    group->attached["soundOptions"] = opts;
    drawSE(game, group, opts, y);
    drawBGM(game, group, opts, y);
    return opts;
}

}  // namespace game
