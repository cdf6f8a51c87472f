/*
 * Runs a timed cut-scene as a small state machine. init() records both unit numbers and the start
 * time and puts up the back image; play() then takes the pending mode and runs gather(), change()
 * or result(). Each stage only starts tweens and delays, and the last delay of gather() and of
 * change() sets the next mode. The stages share their images through `now`, so init() has to come
 * first. result() ends in a message whose callback asks for the evolution view.
 */
#include "screens/units/mode_evolution_play.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"

namespace game {

namespace {

constexpr platform::Point kCentre{160, 120};

platform::TweenParams tween(std::map<std::string, double> props, double ms) {
    platform::TweenParams t;
    t.props = std::move(props);
    t.time = ms;
    return t;
}

// Turns the image 1080° in 10 s, again from 0 as long as it exists.
void spin(VisitScope& visit, const platform::ObjectPtr& img, double sign) {
    // 1080° is three whole turns, so setting the rotation back to 0 before the next round makes no
    // visible jump. The callback keeps `visit` by reference, so the scope has to outlive the
    // tween.
    visit.to(img, tween({{"rotation", 1080 * sign}}, 10000), [&visit, sign](const auto& p) {
        p->rotation = 0;
        spin(visit, p, sign);
    });
}

// Falls back to 0 when the post is no object, lacks the key or holds something other than an
// integer, such as the text "12".
int postNumber(const Post& post, const char* key) {
    if (!post.is_object() || !post.contains(key)) return 0;
    const auto& v = post[key];
    return v.is_number_integer() ? v.get<int>() : 0;
}

}  // namespace

// The bounds are inclusive: rarity 2 still gets the first sound, 3 and 4 the second, 5 and up the
// third.
const char* ModeEvolutionPlay::jingleFor(int rare) {
    if (rare <= 2) return "sound/gacha_1.wav";
    if (rare <= 4) return "sound/gacha_2.wav";
    return "sound/gacha_3.wav";
}

double ModeEvolutionPlay::elapsed() const {
    return game.platform.clock().nowMs() - now->start;
}

// beginVisit comes first because the lines after it write through `now`.
void ModeEvolutionPlay::init(const Post& post) {
    beginVisit(now);
    now->beforeNo = postNumber(post, "beforeNo");
    now->afterNo = postNumber(post, "afterNo");
    now->start = game.platform.clock().nowMs();
    game.bgm.stop(25);
    game.bgm.filename.clear();
    gm.nowLoadingGroup().stopFunc();
    // The scene's images go into this group or into groups within it, so final() can clear them
    // together.
    now->group = gm.camera()->newGroup();
    auto back = setImage(game.drawEnv(), *now->group, "image/gacha/back.png");
    back->xScale = back->yScale = 0.5;
    back->x = 160;
    back->y = 240;
    back->setFillColor(150, 100, 100);
}

void ModeEvolutionPlay::play(const platform::FrameEvent&) {
    // The mode goes back to Idle before the stage runs, so a stage isn't started again on the next
    // frame. Resetting it afterwards would wipe the Change that gather() sets at once when there
    // are no materials.
    const Mode step = std::exchange(now->mode, Mode::Idle);
    if (step == Mode::Gather) {
        gather();
    } else if (step == Mode::Change) {
        change();
    } else if (step == Mode::Result) {
        result();
    }
}

void ModeEvolutionPlay::gather() {
    const DrawEnv env = game.drawEnv();
    // Both squares sit at the origin of this group, so they turn about one centre and change() can
    // move and flatten them with a single tween.
    now->square = now->group->newGroup();
    now->square->x = kCentre.x;
    now->square->y = kCentre.y;
    now->square->alpha = 0;
    for (int i = 1; i <= 2; ++i) {
        auto img = setImage(env, *now->square, "image/gacha/square_" + std::to_string(i) + ".png");
        img->xScale = img->yScale = 0.5;
        spin(visit(), img, i == 1 ? 1 : -1);
    }
    visit().to(now->square, tween({{"alpha", 1}}, 300));
    auto before = setImage(env, *now->group,
                           "image/document/chara_b/" + std::to_string(now->beforeNo) + ".png");
    before->xScale = before->yScale = 0.5;
    before->x = 160;
    // Keeps the foot of the picture at y 415 whatever its height: a content height of 200 puts the
    // centre at 315. The scale is set first because contentHeight depends on it. change() places
    // the new form by the same rule.
    before->y = 415 - before->contentHeight() / 2;
    before->name = "beforeArt";
    now->beforImg = before;
    auto aura = setImage(env, *now->group, "image/ui/exp_aura.png");
    aura->x = kCentre.x;
    aura->y = kCentre.y;
    aura->xScale = aura->yScale = 0.1;
    aura->name = "aura";
    now->flashA = aura;

    const CharaRecord chara = lookupCharaData(now->beforeNo);
    const int n = chara.evol ? static_cast<int>(chara.evol->mat.size()) : 0;
    // Without evolution data or materials no arrival would ever set the mode, so it is set here;
    // `arrivedAt` then stays 0.
    if (n == 0) {
        now->mode = Mode::Change;
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const int no = chara.evol->mat[static_cast<std::size_t>(i - 1)].no;
        auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
        now->group->insert(piece);
        piece->xScale = piece->yScale = 0.5;
        // Odd pieces start 250 to the right of the centre, even ones 250 to the left.
        piece->x = i % 2 == 1 ? 410 : -90;
        piece->y = 300;
        piece->name = "gather_" + std::to_string(i);
        // Pieces follow each other by 300 ms. The first sets off at 500, starts fading at 1200 and
        // arrives at 1500, just as its fade ends; the third does so at 1100, 1800 and 2100.
        const double wait = 200 + 300.0 * i;
        platform::TweenParams fly = tween({{"x", kCentre.x}, {"y", kCentre.y}}, 1000);
        fly.delay = wait;
        visit().to(piece, std::move(fly));
        platform::TweenParams fade = tween({{"alpha", 0}}, 300);
        fade.delay = wait + 700;
        visit().to(piece, std::move(fade));
        // The arrival is a delay, so the scene goes on whatever becomes of the piece.
        visit().delay(wait + 1000, [this, i, n] {
            game.sound.play("sound/skill.wav");
            if (platform::alive(now->flashA)) {
                // The aura grows in steps from 0.1 and jumps to 0.5 at the last arrival: three
                // materials give 0.18, 0.26, then 0.5.
                if (i == n) {
                    now->flashA->xScale = now->flashA->yScale = 0.5;
                } else {
                    now->flashA->xScale += 0.08;
                    now->flashA->yScale += 0.08;
                }
            }
            // The waits grow with `i`, so the last piece is also the last to arrive and can hand
            // over to change().
            if (i == n) {
                now->arrivedAt = elapsed();
                now->mode = Mode::Change;
            }
        });
    }
}

// The nested delays match the tweens they wait for and add up to 1600 ms. Counted from the call,
// the ring appears at 500, the aura moves at 600, the flash opens at 1100, the forms swap at 1300
// and Result is set at 1600.
void ModeEvolutionPlay::change() {
    const DrawEnv env = game.drawEnv();
    visit().to(now->square, tween({{"y", 390}, {"yScale", 0.35}}, 500));
    visit().delay(500, [this, env] {
        auto ring = setImage(env, *now->group, "image/gacha/square_3.png");
        ring->xScale = ring->yScale = 0.5;
        ring->x = 160;
        ring->y = 320;
        ring->alpha = 0;
        visit().to(ring, tween({{"alpha", 1}}, 100));
        visit().delay(100, [this, env] {
            // The ring was added after the old form and the aura, so both are raised again, the
            // aura last to stay on top.
            if (platform::alive(now->beforImg)) now->beforImg->toFront();
            if (platform::alive(now->flashA)) {
                now->flashA->toFront();
                visit().to(now->flashA, tween({{"y", 375}, {"rotation", 360}}, 500));
            }
            visit().delay(500, [this, env] {
                now->flashA = del(now->flashA);
                game.sound.play("sound/skill.wav");
                auto flash = setImage(env, *now->group, "image/gacha/flash.png");
                flash->x = 160;
                flash->y = 375;
                flash->xScale = flash->yScale = 0.2;
                visit().to(flash, tween({{"xScale", 1}, {"yScale", 1}}, 200));
                visit().delay(200, [this, env, flash] {
                    visit().to(flash, tween({{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, 200),
                               [](const auto& p) { p->removeSelf(); });
                    // The swap happens when the flash is at its largest. The old form is only
                    // hidden here; it stays in the group until final().
                    if (platform::alive(now->beforImg)) now->beforImg->isVisible = false;
                    auto after =
                        setImage(env, *now->group,
                                 "image/document/chara_b/" + std::to_string(now->afterNo) + ".png");
                    after->xScale = after->yScale = 0.5;
                    after->x = 160;
                    after->y = 415 - after->contentHeight() / 2;
                    after->alpha = 0;
                    after->name = "afterArt";
                    now->afterImg = after;
                    visit().to(after, tween({{"alpha", 1}}, 300));
                    visit().delay(300, [this] { now->mode = Mode::Result; });
                });
            });
        });
    });
}

// The jingle starts at once and the message follows a second later. Both records are captured by
// value, as the delay runs after this method has returned.
void ModeEvolutionPlay::result() {
    const CharaRecord before = lookupCharaData(now->beforeNo);
    const CharaRecord after = lookupCharaData(now->afterNo);
    game.sound.play(jingleFor(after.rare));
    now->jingleAt = elapsed();
    visit().delay(1000, [this, before, after] {
        now->messageAt = elapsed();
        MessageContent message;
        message.souce = {game.text("evolutionPlay.done", {before.name, after.name})};
        message.navi = {"2"};
        message.position = {{{"x", 160}, {"y", 100}}};
        MessageImage ok;
        ok.name = "image/ui/ok.png";
        ok.props = {{"x", 160}, {"y", 180}};
        ok.tapFunc = [] {};
        message.souceImage = {{ok}};
        // The callback keeps the game itself rather than `this`, so it doesn't depend on the
        // visit's fields.
        Game& g = game;
        makeMessage(*this, std::move(message), std::nullopt, [&g] {
            g.bgm.free();
            g.gm().requestView(views::mode_evolution);
        });
    });
}

// `now` is reset last, since the lines before it still read the group from it.
void ModeEvolutionPlay::final() {
    if (now->group) allDelete(*now->group);
    del(now->group);
    now.reset();
}

}  // namespace game
