#include "screens/services/mode_gacha_play.h"

#include <algorithm>
#include <cmath>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/motions.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_art.h"
#include "rules/chara_data.h"
#include "rules/party_view.h"
#include "rules/status_card.h"

namespace game {

namespace {

constexpr double kCircleTurnMs = 10000;
constexpr double kRevealWaitMs = 3000;

platform::TweenParams tween(std::map<std::string, double> props, double ms,
                            std::function<void()> done = {}, double delay = 0) {
    platform::TweenParams p;
    p.props = std::move(props);
    p.time = ms;
    p.delay = delay;
    p.onComplete = std::move(done);
    return p;
}

}  // namespace

std::string gachaJingle(int maxRare) {
    if (maxRare <= 2) return "sound/gacha_1.wav";
    if (maxRare <= 4) return "sound/gacha_2.wav";
    return "sound/gacha_3.wav";
}

platform::Point gachaTokenPlace(int k) {
    const int j = k - 1;
    const double x = j % 5 == 0 ? 270 : 50 + ((j % 5) - 1) * 55;
    const double y = -10 + 55 * std::ceil((j - 0.1) / 5);
    return {x, y};
}

int ModeGachaPlay::rareOf(const UnitRecord& u) const {
    return getCharaData(game.platform.random(), static_cast<int>(u.no)).rare;
}

void ModeGachaPlay::init(const Post& post) {
    leaving_ = false;
    game.bgm.stop(25);
    // So that the shop's own music starts again when it opens.
    game.bgm.filename.clear();
    gm.nowLoadingGroup().stopFunc();

    gachaCase = post.is_object() && post.contains("case") && post["case"].is_number_integer()
                    ? post["case"].get<int>()
                    : 1;
    qty = post.is_object() && post.contains("qty") && post["qty"].is_number_integer()
              ? post["qty"].get<int>()
              : 1;
    getData.clear();
    if (post.is_object() && post.contains("getData") && post["getData"].is_array()) {
        for (const auto& row : post["getData"])
            if (auto u = parseRow<UnitRecord>(row)) getData.push_back(*u);
    }
    // Equal rarities keep the order they were drawn in.
    std::stable_sort(
        getData.begin(), getData.end(),
        [this](const UnitRecord& a, const UnitRecord& b) { return rareOf(a) > rareOf(b); });
    maxRare = getData.empty() ? 0 : rareOf(getData.front());
    viewIndex = 1;
    listIndex = 0;
    statusData.reset();
    viewFlag = false;

    const DrawEnv env = game.drawEnv();
    group_ = gm.camera()->newGroup();
    group_->name = "gacha_play";
    auto back = setImage(env, *group_, "image/gacha/back.png");
    back->x = 160;
    back->y = 240;
    back->xScale = back->yScale = 0.5;
    back->setFillColor(150, 100, 100);
    cardGroup_ = group_->newGroup();
    cardGroup_->name = "cutScene";
    mode = 1;
}

void ModeGachaPlay::play(const platform::FrameEvent&) {
    const int now = mode;
    if (now == 0) return;
    mode = 0;
    switch (now) {
        case 1:
            circles();
            break;
        case 2:
            dropStep();
            break;
        case 3:
            reveal();
            break;
        case 4:
            cards();
            break;
        default:
            break;
    }
}

void ModeGachaPlay::touch(const platform::TouchEvent&) {}

void ModeGachaPlay::spin(const std::shared_ptr<platform::Image>& circle, double turn) {
    std::weak_ptr<platform::Image> weak = circle;
    visit().to(circle, tween({{"rotation", turn}}, kCircleTurnMs, [this, weak, turn] {
                   if (auto c = weak.lock(); c && c->exists()) {
                       c->rotation = 0;
                       spin(c, turn);
                   }
               }));
}

void ModeGachaPlay::circles() {
    const DrawEnv env = game.drawEnv();
    square = cardGroup_->newGroup();
    square->name = "square";
    square->x = 160;
    square->y = 240;
    square->alpha = 0;
    for (int i = 1; i <= 2; ++i) {
        auto circle = setImage(env, *square, "image/gacha/square_" + std::to_string(i) + ".png");
        circle->xScale = circle->yScale = 0.5;
        spin(circle, i == 1 ? 1080 : -1080);
    }
    visit().to(square, tween({{"alpha", 1}}, 300));
    visit().to(square, tween({{"y", 390}, {"yScale", 0.35}}, 500, {}, 600));
    visit().delay(1100, [this] {
        game.sound.play("sound/skill.wav");
        square_3 = setImage(game.drawEnv(), *cardGroup_, "image/gacha/square_3.png");
        square_3->name = "square_3";
        square_3->x = 160;
        square_3->y = 320;
        square_3->xScale = square_3->yScale = 0.5;
        square_3->alpha = 0;
        visit().to(square_3, tween({{"alpha", 1}}, 100));
    });
    visit().delay(1200, [this] {
        flashA = setImage(game.drawEnv(), *cardGroup_, "image/ui/exp_aura.png");
        flashA->name = "flashA";
        flashA->x = 160;
        flashA->y = 90;
        flashA->xScale = flashA->yScale = 0.1;
        flashA->alpha = 0;
        mode = 2;
    });
}

// One unit's piece; the next unit's step starts 100 ms later, so they overlap.
void ModeGachaPlay::dropStep() {
    if (viewIndex > static_cast<int>(getData.size())) {
        visit().delay(600, [this] { mode = 3; });
        return;
    }
    const UnitRecord unit = getData[static_cast<std::size_t>(viewIndex - 1)];
    // The flash restarts with every piece; the pieces keep their own times.
    game.platform.tweens().cancelAll(flashA.get());
    visit().to(flashA, tween({{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 100, [this] {
                   visit().to(flashA, tween({{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 300));
               }));
    visit().delay(100, [this, unit] {
        if (!cardGroup_) return;
        const CharaRecord chara = getCharaData(game.platform.random(), static_cast<int>(unit.no));
        const DrawEnv env = game.drawEnv();
        auto piece = makeDropPiece(env, chara.atb, chara.rare);
        piece->name = "piece";
        cardGroup_->insert(piece);
        piece->x = 160;
        piece->y = 90;
        piece->xScale = piece->yScale = 0.5;
        piece->alpha = 0;
        const double angle = static_cast<double>(game.platform.random().intIn(-90, 90));
        std::weak_ptr<platform::Image> weakPiece = piece;
        visit().to(piece, tween({{"alpha", 1}}, 100));
        visit().to(piece, tween({{"y", 310}, {"rotation", angle}}, 400, [weakPiece] {
                       if (auto p = weakPiece.lock()) del(p);
                   }));
        visit().delay(300, [this] {
            if (!cardGroup_) return;
            auto burst = setImage(game.drawEnv(), *cardGroup_, "image/gacha/flash.png");
            burst->name = "burst";
            burst->x = 160;
            burst->y = 320;
            burst->xScale = burst->yScale = 0.2;
            std::weak_ptr<platform::Image> weak = burst;
            visit().to(burst, tween({{"xScale", 1}, {"yScale", 1}}, 200, [this, weak] {
                           auto b = weak.lock();
                           if (!b || !b->exists()) return;
                           visit().to(b, tween({{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}},
                                               200, [weak] {
                                                   if (auto x = weak.lock()) del(x);
                                               }));
                       }));
        });
    });
    visit().delay(100, [this] {
        ++viewIndex;
        dropStep();
    });
}

void ModeGachaPlay::reveal() {
    game.sound.play(gachaJingle(maxRare));
    if (square_3) square_3->isVisible = false;
    const DrawEnv env = game.drawEnv();

    auto tapArea = cardGroup_->newRect(160, 240, 320, 480);
    tapArea->name = "tapArea";
    tapArea->alpha = 0;
    tapArea->isHitTestable = true;
    tapArea->addTapListener([this](const platform::TapEvent&) {
        if (!viewFlag) return true;
        viewFlag = false;
        mode = 4;
        return true;
    });
    viewFlag = true;
    visit().delay(kRevealWaitMs, [this] {
        if (!viewFlag) return;
        viewFlag = false;
        mode = 4;
    });

    const UnitRecord& best = getData.front();
    auto art = setCharaArt(env, *cardGroup_, static_cast<int>(best.no), CharaArtAnchor::Foot);
    art->name = "best";
    art->xScale = art->yScale = 0.5;
    art->x = 160;
    art->y = 413;
    art->alpha = 0;
    visit().to(art, tween({{"alpha", 1}}, 200));

    auto stars = cardGroup_->newGroup();
    stars->name = "stars";
    stars->x = 160;
    stars->y = 170;
    for (int i = 0; i < maxRare; ++i) {
        auto star = setImage(env, *stars, "image/gacha/rare.png");
        star->xScale = star->yScale = 0.5;
        star->x = (i - (maxRare - 1) / 2.0) * 40;
    }
    visit().to(stars, tween({{"xScale", 1.5}, {"yScale", 1.5}}, 200, [this, stars] {
                   if (stars->exists())
                       visit().to(stars, tween({{"xScale", 1}, {"yScale", 1}}, 200));
               }));

    for (int k = 2; k <= static_cast<int>(getData.size()); ++k) {
        const UnitRecord& u = getData[static_cast<std::size_t>(k - 1)];
        const CharaRecord chara = getCharaData(game.platform.random(), static_cast<int>(u.no));
        auto token = makeCharaPiece(env, "player", {static_cast<int>(u.no), chara.atb});
        token->name = "token";
        cardGroup_->insert(token);
        const platform::Point at = gachaTokenPlace(k);
        token->x = at.x;
        token->y = at.y;
    }

    static constexpr platform::Point kSparkles[] = {{300, 100}, {305, 200}, {20, 160},
                                                    {30, 290},  {270, 360}, {20, 390}};
    for (int i = 0; i < 6; ++i) {
        auto sparkle = setImage(env, *cardGroup_, "image/battle/clear/4.png");
        sparkle->name = "sparkle";
        sparkle->x = kSparkles[i].x;
        sparkle->y = kSparkles[i].y;
        sparkle->xScale = sparkle->yScale = 0.25;
        std::weak_ptr<platform::Image> weak = sparkle;
        visit().delay(i % 2 == 0 ? 160 : 10, [this, weak] {
            auto s = weak.lock();
            if (!s || !s->exists()) return;
            repeatMotionB(game.platform.tweens(), s, 300, {{"xScale", 0.75}, {"yScale", 0.75}});
        });
    }
}

void ModeGachaPlay::cards() {
    cardGroup_ = del(cardGroup_);
    square.reset();
    square_3.reset();
    flashA.reset();
    auto black = group_->newRect(160, 240, 320, 480);
    black->name = "black";
    black->setFillColor(0, 0, 0);
    swallowTouches(*black);
    popGroup = group_->newGroup();
    popGroup->name = "popGroup";
    // Above the card, whose panel takes every tap on it.
    controls_ = gm.button_ui()->newGroup();
    controls_->name = "cardControls";
    showCard(1);
}

void ModeGachaPlay::showCard(int k) {
    const int size = static_cast<int>(getData.size());
    if (leaving_ || !popGroup || !controls_ || k < 1 || k > size) return;
    allDelete(*popGroup);
    allDelete(*controls_);
    allDelete(*gm.status_view());
    listIndex = k;
    const UnitRecord& u = getData[static_cast<std::size_t>(k - 1)];
    statusData = makeParams(
        game.platform.random(), "player",
        UnitEntry{static_cast<int>(u.no), static_cast<int>(u.lv), static_cast<int>(u.limit)},
        UnitIndex{static_cast<int>(u.index)});
    makeStatusWindow(*this, *statusData, gm.status_view(), StatusMode::Result, [] {});
    gm.status_view()->alpha = 0;
    visit().to(gm.status_view(), tween({{"alpha", 1}}, 200));

    // The strip behind the card: a swipe turns the cards, a plain touch goes on.
    auto strip = popGroup->newRect(160, 240, 240, 480);
    strip->name = "strip";
    strip->alpha = 0;
    strip->isHitTestable = true;
    auto drag = std::make_shared<PartyDrag>();
    strip->addTouchListener([this, drag, size](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began) drag->mark = 0;
        if (e.phase == platform::TouchPhase::Moved) drag->move(e.x, e.xStart);
        if (e.phase != platform::TouchPhase::Ended) return true;
        if (drag->mark != 0) {
            if (auto next = swipeTarget(listIndex, drag->mark, size)) showCard(*next);
        } else if (listIndex < size) {
            showCard(listIndex + 1);
        } else {
            game.sound.play("sound/click.wav");
            backToShop();
        }
        return true;
    });

    const DrawEnv env = game.drawEnv();
    if (k > 1) {
        auto prev = setImage(env, *controls_, "image/home/arrow_s.png");
        prev->name = "prev";
        prev->x = 15;
        prev->y = 110;
        prev->xScale = prev->yScale = 0.5;
        Push(game, prev, [this](const platform::TapEvent&) { showCard(listIndex - 1); });
    }
    if (k < size) {
        auto next = setImage(env, *controls_, "image/home/arrow_s.png");
        next->name = "next";
        next->x = 305;
        next->y = 110;
        next->xScale = -0.5;
        next->yScale = 0.5;
        Push(game, next, [this](const platform::TapEvent&) { showCard(listIndex + 1); });
    }
    auto close = setImage(env, *controls_, "image/ui/batsu.png");
    close->name = "close";
    close->x = 295;
    close->y = 25;
    close->xScale = close->yScale = 0.5;
    Push(game, close, [this](const platform::TapEvent&) { backToShop(); });
}

void ModeGachaPlay::backToShop() {
    if (leaving_) return;
    if (popGroup) allDelete(*popGroup);
    controls_ = del(controls_);
    allDelete(*gm.status_view());
    game.bgm.free();
    leaving_ = gm.setView(views::mode_gacha_front, platform::Json{{"case", gachaCase}});
}

void ModeGachaPlay::final() {
    allDelete(*gm.status_view());
    gm.status_view()->alpha = 1;
    popGroup.reset();
    controls_ = del(controls_);
    cardGroup_.reset();
    square.reset();
    square_3.reset();
    flashA.reset();
    group_ = del(group_);
}

}  // namespace game
