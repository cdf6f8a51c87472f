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
void spin(platform::Tweens& tweens, const platform::ObjectPtr& img, double sign) {
    std::weak_ptr<platform::DisplayObject> weak = img;
    platform::TweenParams t = tween({{"rotation", 1080 * sign}}, 10000);
    t.onComplete = [&tweens, weak, sign] {
        auto p = weak.lock();
        if (!platform::alive(p)) return;
        p->rotation = 0;
        spin(tweens, p, sign);
    };
    tweens.to(img, std::move(t));
}

int postNumber(const Post& post, const char* key) {
    if (!post.is_object() || !post.contains(key)) return 0;
    const auto& v = post[key];
    return v.is_number_integer() ? v.get<int>() : 0;
}

}  // namespace

const char* ModeEvolutionPlay::jingleFor(int rare) {
    if (rare <= 2) return "sound/gacha_1.wav";
    if (rare <= 4) return "sound/gacha_2.wav";
    return "sound/gacha_3.wav";
}

double ModeEvolutionPlay::now() const {
    return game.platform.clock().nowMs() - start_;
}

void ModeEvolutionPlay::init(const Post& post) {
    beforeNo = postNumber(post, "beforeNo");
    afterNo = postNumber(post, "afterNo");
    arrivedAt = jingleAt = messageAt = 0;
    start_ = game.platform.clock().nowMs();
    game.bgm.stop(25);
    game.bgm.filename.clear();
    gm.nowLoadingGroup().stopFunc();
    group_ = gm.camera()->newGroup();
    auto back = setImage(game.drawEnv(), *group_, "image/gacha/back.png");
    back->xScale = back->yScale = 0.5;
    back->x = 160;
    back->y = 240;
    back->setFillColor(150, 100, 100);
    mode = 1;
}

void ModeEvolutionPlay::play(const platform::FrameEvent&) {
    if (mode == 1) {
        mode = 0;
        gather();
    } else if (mode == 2) {
        mode = 0;
        change();
    } else if (mode == 3) {
        mode = 0;
        result();
    }
}

void ModeEvolutionPlay::gather() {
    const DrawEnv env = game.drawEnv();
    auto& tweens = game.platform.tweens();
    square_ = group_->newGroup();
    square_->x = kCentre.x;
    square_->y = kCentre.y;
    square_->alpha = 0;
    for (int i = 1; i <= 2; ++i) {
        auto img = setImage(env, *square_, "image/gacha/square_" + std::to_string(i) + ".png");
        img->xScale = img->yScale = 0.5;
        // kept: the turning stops with its image, which the screen's end removes.
        spin(tweens, img, i == 1 ? 1 : -1);
    }
    visit().to(square_, tween({{"alpha", 1}}, 300));
    auto before =
        setImage(env, *group_, "image/document/chara_b/" + std::to_string(beforeNo) + ".png");
    before->xScale = before->yScale = 0.5;
    before->x = 160;
    before->y = 415 - before->contentHeight() / 2;
    before->name = "beforeArt";
    beforImg_ = before;
    auto aura = setImage(env, *group_, "image/ui/exp_aura.png");
    aura->x = kCentre.x;
    aura->y = kCentre.y;
    aura->xScale = aura->yScale = 0.1;
    aura->name = "aura";
    flashA_ = aura;

    const CharaRecord chara = lookupCharaData(beforeNo);
    const int n = chara.evol ? static_cast<int>(chara.evol->mat.size()) : 0;
    if (n == 0) {
        mode = 2;
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const int no = chara.evol->mat[static_cast<std::size_t>(i - 1)].no;
        auto piece = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
        group_->insert(piece);
        piece->xScale = piece->yScale = 0.5;
        piece->x = i % 2 == 1 ? 410 : -90;
        piece->y = 300;
        piece->name = "gather_" + std::to_string(i);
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
            if (platform::alive(flashA_)) {
                if (i == n) {
                    flashA_->xScale = flashA_->yScale = 0.5;
                } else {
                    flashA_->xScale += 0.08;
                    flashA_->yScale += 0.08;
                }
            }
            if (i == n) {
                arrivedAt = now();
                mode = 2;
            }
        });
    }
}

void ModeEvolutionPlay::change() {
    const DrawEnv env = game.drawEnv();
    visit().to(square_, tween({{"y", 390}, {"yScale", 0.35}}, 500));
    visit().delay(500, [this, env] {
        auto ring = setImage(env, *group_, "image/gacha/square_3.png");
        ring->xScale = ring->yScale = 0.5;
        ring->x = 160;
        ring->y = 320;
        ring->alpha = 0;
        visit().to(ring, tween({{"alpha", 1}}, 100));
        visit().delay(100, [this, env] {
            if (platform::alive(beforImg_)) beforImg_->toFront();
            if (platform::alive(flashA_)) {
                flashA_->toFront();
                visit().to(flashA_, tween({{"y", 375}, {"rotation", 360}}, 500));
            }
            visit().delay(500, [this, env] {
                flashA_ = del(flashA_);
                game.sound.play("sound/skill.wav");
                auto flash = setImage(env, *group_, "image/gacha/flash.png");
                flash->x = 160;
                flash->y = 375;
                flash->xScale = flash->yScale = 0.2;
                visit().to(flash, tween({{"xScale", 1}, {"yScale", 1}}, 200));
                visit().delay(200, [this, env, flash] {
                    std::weak_ptr<platform::DisplayObject> weak = flash;
                    platform::TweenParams out =
                        tween({{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, 200);
                    out.onComplete = [weak] {
                        if (auto p = weak.lock()) p->removeSelf();
                    };
                    visit().to(flash, std::move(out));
                    if (platform::alive(beforImg_)) beforImg_->isVisible = false;
                    auto after = setImage(
                        env, *group_, "image/document/chara_b/" + std::to_string(afterNo) + ".png");
                    after->xScale = after->yScale = 0.5;
                    after->x = 160;
                    after->y = 415 - after->contentHeight() / 2;
                    after->alpha = 0;
                    after->name = "afterArt";
                    afterImg_ = after;
                    visit().to(after, tween({{"alpha", 1}}, 300));
                    visit().delay(300, [this] { mode = 3; });
                });
            });
        });
    });
}

void ModeEvolutionPlay::result() {
    const CharaRecord before = lookupCharaData(beforeNo);
    const CharaRecord after = lookupCharaData(afterNo);
    game.sound.play(jingleFor(after.rare));
    jingleAt = now();
    visit().delay(1000, [this, before, after] {
        messageAt = now();
        MessageContent message;
        message.souce = {before.name + " は\n" + after.name + " に\n進化しました!"};
        message.navi = {"2"};
        message.position = {{{"x", 160}, {"y", 100}}};
        MessageImage ok;
        ok.name = "image/ui/ok.png";
        ok.props = {{"x", 160}, {"y", 180}};
        ok.tapFunc = [] {};
        message.souceImage = {{ok}};
        Game& g = game;
        makeMessage(*this, std::move(message), std::nullopt, [&g] {
            g.bgm.free();
            g.gm().requestView(views::mode_evolution);
        });
    });
}

void ModeEvolutionPlay::final() {
    if (group_) allDelete(*group_);
    group_ = del(group_);
    square_ = nullptr;
    flashA_ = beforImg_ = afterImg_ = nullptr;
}

}  // namespace game
