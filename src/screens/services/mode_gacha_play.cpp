/*
 * Plays the cut-scene of a paid pull, then shows the drawn units as status cards, one at a time.
 * init() reads the units from the post and sorts them rarest first, an order the later stages rely
 * on. The stages are circles, falling pieces, reveal and cards; timers and taps pass from one to
 * the next by setting step, which play() picks up. The cut-scene lives in cardGroup and is deleted
 * as a whole when the cards begin. The cards also use groups that belong to gm, so backToShop()
 * and final() have to clear those as well.
 */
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

// Rarity up to 2 gets the first sound, 3 and 4 the second, and 5 or more the third.
std::string gachaJingle(int maxRare) {
    if (maxRare <= 2) return "sound/gacha_1.wav";
    if (maxRare <= 4) return "sound/gacha_2.wav";
    return "sound/gacha_3.wav";
}

// Places the units after the best one in rows of five, k being the position in the sorted list
// from 2 on. Units 2 to 5 stand at x 50, 105, 160 and 215 and unit 6 at 270, all at y 45; unit 7
// starts the next row at 50, 100.
platform::Point gachaTokenPlace(int k) {
    const int j = k - 1;
    const double x = j % 5 == 0 ? 270 : 50 + ((j % 5) - 1) * 55;
    const double y = -10 + 55 * std::ceil((j - 0.1) / 5);
    return {x, y};
}

// The unit's row is not asked for its rarity; it is looked up from the character data by the
// unit's number.
int ModeGachaPlay::rareOf(const UnitRecord& u) const {
    return getCharaData(game.platform.random(), static_cast<int>(u.no)).rare;
}

void ModeGachaPlay::init(const Post& post) {
    beginVisit(now);
    game.bgm.stop(25);
    // So that the shop's own music starts again when it opens.
    game.bgm.filename.clear();
    gm.nowLoadingGroup().stopFunc();

    // A missing or non-integer value falls back to 1, so an incomplete post still leads back to a
    // valid tab.
    now->gachaCase = post.is_object() && post.contains("case") && post["case"].is_number_integer()
                         ? post["case"].get<int>()
                         : 1;
    now->qty = post.is_object() && post.contains("qty") && post["qty"].is_number_integer()
                   ? post["qty"].get<int>()
                   : 1;
    if (post.is_object() && post.contains("getData") && post["getData"].is_array()) {
        // A row that does not parse is left out. The pieces, tokens and cards are therefore
        // counted by getData's size, not by the number of pulls asked for.
        for (const auto& row : post["getData"])
            if (auto u = parseRow<UnitRecord>(row)) now->getData.push_back(*u);
    }
    // Equal rarities keep the order they were drawn in.
    std::stable_sort(
        now->getData.begin(), now->getData.end(),
        [this](const UnitRecord& a, const UnitRecord& b) { return rareOf(a) > rareOf(b); });
    // Valid only after the sort, which puts the rarest unit in front. It chooses the jingle and
    // the number of stars.
    now->maxRare = now->getData.empty() ? 0 : rareOf(now->getData.front());

    const DrawEnv env = game.drawEnv();
    now->group = gm.camera()->newGroup();
    now->group->name = "gacha_play";
    auto back = setImage(env, *now->group, "image/gacha/back.png");
    back->x = 160;
    back->y = 240;
    back->xScale = back->yScale = 0.5;
    back->setFillColor(150, 100, 100);
    now->cardGroup = now->group->newGroup();
    now->cardGroup->name = "cutScene";
}

void ModeGachaPlay::play(const platform::FrameEvent&) {
    // The step is taken and cleared before the stage runs, so each request starts its stage once
    // and a step set by the stage itself is not overwritten.
    const Step step = now->step;
    now->step = Step::Idle;
    switch (step) {
        case Step::Circles:
            circles();
            break;
        case Step::Drop:
            dropStep();
            break;
        case Step::Reveal:
            reveal();
            break;
        case Step::Cards:
            cards();
            break;
        case Step::Idle:
            break;
    }
}

// Taps and swipes are handled by the listeners on the tap area, the strip and the buttons, so
// nothing is left to do here.
void ModeGachaPlay::touch(const platform::TouchEvent&) {}

// Turns the circle without end: after each run the angle goes back to 0 and the next run starts.
// The turn has to be a multiple of 360, or the circle would jump at the reset; 1080 is three turns
// in ten seconds, and a negative value turns the other way.
void ModeGachaPlay::spin(const std::shared_ptr<platform::Image>& circle, double turn) {
    visit().to(circle, tween({{"rotation", turn}}, kCircleTurnMs), [this, turn](const auto& c) {
        c->rotation = 0;
        spin(c, turn);
    });
}

void ModeGachaPlay::circles() {
    const DrawEnv env = game.drawEnv();
    now->square = now->cardGroup->newGroup();
    now->square->name = "square";
    now->square->x = 160;
    now->square->y = 240;
    now->square->alpha = 0;
    for (int i = 1; i <= 2; ++i) {
        auto circle =
            setImage(env, *now->square, "image/gacha/square_" + std::to_string(i) + ".png");
        circle->xScale = circle->yScale = 0.5;
        spin(circle, i == 1 ? 1080 : -1080);
    }
    visit().to(now->square, tween({{"alpha", 1}}, 300));
    // Starts at 600 ms and takes 500, so the circles lie flat at 1100 ms, just when the third one
    // appears with its sound.
    visit().to(now->square, tween({{"y", 390}, {"yScale", 0.35}}, 500, {}, 600));
    visit().delay(1100, [this] {
        game.sound.play("sound/skill.wav");
        now->square_3 = setImage(game.drawEnv(), *now->cardGroup, "image/gacha/square_3.png");
        now->square_3->name = "square_3";
        now->square_3->x = 160;
        now->square_3->y = 320;
        now->square_3->xScale = now->square_3->yScale = 0.5;
        now->square_3->alpha = 0;
        visit().to(now->square_3, tween({{"alpha", 1}}, 100));
    });
    visit().delay(1200, [this] {
        now->flashA = setImage(game.drawEnv(), *now->cardGroup, "image/ui/exp_aura.png");
        now->flashA->name = "flashA";
        now->flashA->x = 160;
        now->flashA->y = 90;
        now->flashA->xScale = now->flashA->yScale = 0.1;
        now->flashA->alpha = 0;
        // Set last, since dropStep() animates flashA and needs it to exist. By now, at 1200 ms,
        // the third circle has finished its 100 ms fade.
        now->step = Step::Drop;
    });
}

// One unit's piece; the next unit's step starts 100 ms later, so they overlap.
void ModeGachaPlay::dropStep() {
    // viewIndex counts from 1, so with ten units the eleventh call ends the drop. The wait is
    // measured against the last piece: it lands 500 ms after its step began and its burst is full
    // at 600, while the reveal is asked for at 700.
    if (now->viewIndex > static_cast<int>(now->getData.size())) {
        visit().delay(600, [this] { now->step = Step::Reveal; });
        return;
    }
    const UnitRecord unit = now->getData[static_cast<std::size_t>(now->viewIndex - 1)];
    // The flash restarts with every piece; the pieces keep their own times.
    game.platform.tweens().cancelAll(now->flashA.get());
    visit().to(
        now->flashA, tween({{"xScale", 1}, {"yScale", 1}, {"alpha", 1}}, 100, [this] {
            visit().to(now->flashA, tween({{"xScale", 0.1}, {"yScale", 0.1}, {"alpha", 0}}, 300));
        }));
    visit().delay(now->cardGroup, 100, [this, unit](const auto& cards) {
        const CharaRecord chara = getCharaData(game.platform.random(), static_cast<int>(unit.no));
        const DrawEnv env = game.drawEnv();
        auto piece = makeDropPiece(env, chara.atb, chara.rare);
        piece->name = "piece";
        cards->insert(piece);
        piece->x = 160;
        piece->y = 90;
        piece->xScale = piece->yScale = 0.5;
        piece->alpha = 0;
        const double angle = static_cast<double>(game.platform.random().intIn(-90, 90));
        visit().to(piece, tween({{"alpha", 1}}, 100));
        visit().to(piece, tween({{"y", 310}, {"rotation", angle}}, 400),
                   [](const auto& p) { del(p); });
        // The piece falls for 400 ms, so a burst begun at 300 is already opening when the piece
        // reaches y 310 and is deleted.
        visit().delay(cards, 300, [this](const auto& group) {
            auto burst = setImage(game.drawEnv(), *group, "image/gacha/flash.png");
            burst->name = "burst";
            burst->x = 160;
            burst->y = 320;
            burst->xScale = burst->yScale = 0.2;
            visit().to(burst, tween({{"xScale", 1}, {"yScale", 1}}, 200), [this](const auto& b) {
                visit().to(b, tween({{"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, 200),
                           [](const auto& x) { del(x); });
            });
        });
    });
    visit().delay(100, [this] {
        ++now->viewIndex;
        // Calls itself directly instead of going through step; only the end of the drop hands over
        // to play().
        dropStep();
    });
}

void ModeGachaPlay::reveal() {
    game.sound.play(gachaJingle(now->maxRare));
    if (now->square_3) now->square_3->isVisible = false;
    const DrawEnv env = game.drawEnv();

    auto tapArea = now->cardGroup->newRect(160, 240, 320, 480);
    tapArea->name = "tapArea";
    tapArea->alpha = 0;
    // With alpha 0 the area cannot be seen; this setting keeps it open to taps all the same.
    tapArea->isHitTestable = true;
    tapArea->addTapListener([this](const platform::TapEvent&) {
        if (!now->viewFlag) return true;
        now->viewFlag = false;
        now->step = Step::Cards;
        return true;
    });
    // Shared by the tap and the timer: whichever comes first clears it and asks for the cards.
    // Without it, a tap followed by the timer would run cards() twice and build a second set of
    // groups.
    now->viewFlag = true;
    visit().delay(kRevealWaitMs, [this] {
        if (!now->viewFlag) return;
        now->viewFlag = false;
        now->step = Step::Cards;
    });

    const UnitRecord& best = now->getData.front();
    auto art = setCharaArt(env, *now->cardGroup, static_cast<int>(best.no), CharaArtAnchor::Foot);
    art->name = "best";
    art->xScale = art->yScale = 0.5;
    art->x = 160;
    art->y = 413;
    art->alpha = 0;
    visit().to(art, tween({{"alpha", 1}}, 200));

    auto stars = now->cardGroup->newGroup();
    stars->name = "stars";
    stars->x = 160;
    stars->y = 170;
    for (int i = 0; i < now->maxRare; ++i) {
        auto star = setImage(env, *stars, "image/gacha/rare.png");
        star->xScale = star->yScale = 0.5;
        // Centres the row on the group: five stars run from -80 to 80 in steps of 40, four stand
        // at -60, -20, 20 and 60.
        star->x = (i - (now->maxRare - 1) / 2.0) * 40;
    }
    visit().to(stars, tween({{"xScale", 1.5}, {"yScale", 1.5}}, 200), [this](const auto& st) {
        visit().to(st, tween({{"xScale", 1}, {"yScale", 1}}, 200));
    });

    // Starts at 2 because the first unit is the large picture; a single pull has no tokens.
    for (int k = 2; k <= static_cast<int>(now->getData.size()); ++k) {
        const UnitRecord& u = now->getData[static_cast<std::size_t>(k - 1)];
        const CharaRecord chara = getCharaData(game.platform.random(), static_cast<int>(u.no));
        auto token = makeCharaPiece(env, UnitType::player, {static_cast<int>(u.no), chara.atb});
        token->name = "token";
        now->cardGroup->insert(token);
        const platform::Point at = gachaTokenPlace(k);
        token->x = at.x;
        token->y = at.y;
    }

    static constexpr platform::Point kSparkles[] = {{300, 100}, {305, 200}, {20, 160},
                                                    {30, 290},  {270, 360}, {20, 390}};
    for (int i = 0; i < 6; ++i) {
        auto sparkle = setImage(env, *now->cardGroup, "image/battle/clear/4.png");
        sparkle->name = "sparkle";
        sparkle->x = kSparkles[i].x;
        sparkle->y = kSparkles[i].y;
        sparkle->xScale = sparkle->yScale = 0.25;
        // Every other sparkle starts 150 ms later, half of the 300 ms motion, so they do not all
        // pulse together.
        visit().delay(sparkle, i % 2 == 0 ? 160 : 10, [this](const auto& sp) {
            repeatMotionB(game.platform.tweens(), sp, 300, {{"xScale", 0.75}, {"yScale", 0.75}});
        });
    }
}

void ModeGachaPlay::cards() {
    // Takes the circles, the flash and the reveal with it. The three handles reset below point to
    // children of this group and would otherwise refer to pictures already removed.
    now->cardGroup = del(now->cardGroup);
    now->square.reset();
    now->square_3.reset();
    now->flashA.reset();
    auto black = now->group->newRect(160, 240, 320, 480);
    black->name = "black";
    black->setFillColor(0, 0, 0);
    // Keeps touches on the black sheet from reaching whatever lies behind it.
    swallowTouches(*black);
    now->popGroup = now->group->newGroup();
    now->popGroup->name = "popGroup";
    // Above the card, whose panel takes every tap on it.
    now->controls = gm.button_ui()->newGroup();
    now->controls->name = "cardControls";
    showCard(1);
}

// Draws the card of unit k, counted from 1 in the sorted order. A k outside the list is ignored,
// and so are calls made once the screen is leaving. The previous card, its strip and its buttons
// are deleted first, so the controls below are made anew to suit k.
void ModeGachaPlay::showCard(int k) {
    const int size = static_cast<int>(now->getData.size());
    if (!now || now->leaving || !now->popGroup || !now->controls || k < 1 || k > size) return;
    allDelete(*now->popGroup);
    allDelete(*now->controls);
    allDelete(*gm.status_view());
    now->listIndex = k;
    const UnitRecord& u = now->getData[static_cast<std::size_t>(k - 1)];
    now->statusData = makeParams(
        game.platform.random(), UnitType::player,
        UnitEntry{static_cast<int>(u.no), static_cast<int>(u.lv), static_cast<int>(u.limit)},
        UnitIndex{static_cast<int>(u.index)});
    makeStatusWindow(*this, *now->statusData, gm.status_view(), StatusMode::Result, [] {});
    gm.status_view()->alpha = 0;
    visit().to(gm.status_view(), tween({{"alpha", 1}}, 200));

    // The strip behind the card: a swipe turns the cards, a plain touch goes on.
    auto strip = now->popGroup->newRect(160, 240, 240, 480);
    strip->name = "strip";
    strip->alpha = 0;
    strip->isHitTestable = true;
    // Shared with the listener, which keeps the drag alive after this method returns.
    auto drag = std::make_shared<PartyDrag>();
    strip->addTouchListener([this, drag, size](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Began) drag->mark = 0;
        if (e.phase == platform::TouchPhase::Moved) drag->move(e.x, e.xStart);
        if (e.phase != platform::TouchPhase::Ended) return true;
        // A mark still at 0 when the finger lifts means there was no swipe, so it counts as a tap.
        // Taps go forward: with three units they lead from card 1 to 2 to 3, and the next one
        // returns to the shop. A swipe for which swipeTarget() has no card changes nothing.
        if (drag->mark != 0) {
            if (auto next = swipeTarget(now->listIndex, drag->mark, size)) showCard(*next);
        } else if (now->listIndex < size) {
            showCard(now->listIndex + 1);
        } else {
            game.sound.play("sound/click.wav");
            backToShop();
        }
        return true;
    });

    const DrawEnv env = game.drawEnv();
    // The arrows are left out at the ends: the first card has no way back, the last none forward,
    // and a single pull shows neither.
    if (k > 1) {
        auto prev = setImage(env, *now->controls, "image/home/arrow_s.png");
        prev->name = "prev";
        prev->x = 15;
        prev->y = 110;
        prev->xScale = prev->yScale = 0.5;
        Push(game, prev, [this](const platform::TapEvent&) { showCard(now->listIndex - 1); });
    }
    if (k < size) {
        auto next = setImage(env, *now->controls, "image/home/arrow_s.png");
        next->name = "next";
        next->x = 305;
        next->y = 110;
        // The same picture serves both directions; the negative scale mirrors it.
        next->xScale = -0.5;
        next->yScale = 0.5;
        Push(game, next, [this](const platform::TapEvent&) { showCard(now->listIndex + 1); });
    }
    auto close = setImage(env, *now->controls, "image/ui/batsu.png");
    close->name = "close";
    close->x = 295;
    close->y = 25;
    close->xScale = close->yScale = 0.5;
    Push(game, close, [this](const platform::TapEvent&) { backToShop(); });
}

void ModeGachaPlay::backToShop() {
    if (!now || now->leaving) return;
    if (now->popGroup) allDelete(*now->popGroup);
    now->controls = del(now->controls);
    allDelete(*gm.status_view());
    game.bgm.free();
    // The case goes along so that the shop opens on the summon just used. Once leaving is true,
    // showCard() and a second backToShop() do nothing.
    now->leaving = gm.setView(views::mode_gacha_front, platform::Json{{"case", now->gachaCase}});
}

void ModeGachaPlay::final() {
    allDelete(*gm.status_view());
    // status_view belongs to gm and outlives this screen. If the screen closes during a card's
    // fade-in, this keeps the next user of the group from getting it half transparent. It stands
    // before the visit check because it does not depend on the visit.
    gm.status_view()->alpha = 1;
    if (!now) return;
    del(now->controls);
    del(now->group);
    now.reset();
}

}  // namespace game
