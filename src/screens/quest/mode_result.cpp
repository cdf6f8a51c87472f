/*
 * Shows the outcome of a finished quest as a timed sequence and then leaves for the home or quest
 * screen. init copies the posted numbers into the visit and draws the fixed parts; from then on
 * play picks the step to run from now->mode. The chain runs through the three counting rows, an
 * optional diamond window, gold, the experience count with its level-up windows, the dropped
 * units, the tap prompt and possibly a friend offer. Timers and window-closing callbacks carry it
 * between frames, so each step must either schedule its successor or set the next mode, or the
 * screen stands still.
 */
#include "screens/quest/mode_result.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/friends.h"
#include "rules/rule_formulas.h"
#include "rules/status_card.h"
#include "rules/unit_growth.h"
#include "screens/quest/quest_kit.h"

namespace game {

namespace {

using platform::Json;
using quest::numberIn;
using quest::shrinkTo;

constexpr double kCx = platform::kStageWidth / 2;
constexpr double kTileStep = 76.5;
constexpr double kRowTop = 150, kRowGap = 40;
constexpr double kValueX = 220, kStarX = 275;
// The drop tokens slide in from kDropFromY, 50 points above the row at kDropY where they come to
// rest.
constexpr double kGoldY = 275, kExpY = 315, kDropY = 395, kDropFromY = 345;
// The message windows stand on the stage's middle; the level-up picture sits in the top of
// the medium window, over its page's first (empty) line.
constexpr double kWindowY = 240, kLvupY = 160;
const platform::Color kGaugeColour{255, 200, 0, 255};

// Accepts a flag as a boolean or as a number, where nonzero means true. A missing key or a post
// that is not an object gives false.
bool flagIn(const Json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key)) return false;
    const Json& v = obj[key];
    if (v.is_boolean()) return v.get<bool>();
    return quest::numberIn(obj, key) != 0;
}

// Takes numbers and numeric strings alike and cuts fractions, so [3, "4", null] gives 3 and 4.
// Entries that are neither are skipped, so the result can be shorter than the array; a missing or
// non-array value gives an empty list.
std::vector<int> numbersIn(const Json& obj, const char* key) {
    std::vector<int> out;
    if (!obj.is_object() || !obj.contains(key) || !obj[key].is_array()) return out;
    for (const auto& v : obj[key]) {
        if (v.is_number())
            out.push_back(static_cast<int>(v.get<double>()));
        else if (v.is_string())
            if (auto d = platform::textToNumber(v.get<std::string>()))
                out.push_back(static_cast<int>(*d));
    }
    return out;
}

}  // namespace

ModeResult::ModeResult(Game& g) : View(g) {}
ModeResult::~ModeResult() = default;

// Reads the post leniently, field by field, since it may lack keys. drawStatic comes last because
// it needs area, stage, stageImage and stageType already filled in.
void ModeResult::init(const Post& post) {
    Visit& v = beginVisit(now);
    v.area = numberIn(post, "area");
    v.stage = numberIn(post, "stage");
    v.enemyBuster = numberIn(post, "enemyBuster");
    v.turn = numberIn(post, "turn");
    v.deadCount = numberIn(post, "deadCount");
    v.bonus = numberIn(post, "bonus");
    v.goldPlus = numberIn(post, "goldPlus");
    // Held at 1 or more because the level is the index into the experience table from the first
    // gauge onwards.
    v.lvBefore = std::max<std::int64_t>(1, numberIn(post, "lvBefore", 1));
    v.expBefore = numberIn(post, "expBefore");
    // A negative amount is raised to 0: countStep moves on to the drops at exactly 0, so a value
    // below that would hold the screen in CountExp.
    v.exp = std::max<std::int64_t>(0, numberIn(post, "exp"));
    v.getDia = numberIn(post, "getDia");
    v.starA = flagIn(post, "starA");
    v.starB = flagIn(post, "starB");
    v.starC = flagIn(post, "starC");
    v.unit = numbersIn(post, "unit");
    v.newUnits = numbersIn(post, "new");
    // Anything but an object becomes a null value, which the tap handler in drawPrompt reads as id
    // 0, meaning there is no helper to offer.
    v.helper = post.is_object() && post.contains("helper") && post["helper"].is_object()
                   ? post["helper"]
                   : Json();
    v.stageImage = post.is_object() && post.contains("stageImage") && post["stageImage"].is_string()
                       ? post["stageImage"].get<std::string>()
                       : "";
    // Derived once from the area and used twice: to find the stage's names in the master data and
    // to tell the quest screen which kind of stage to show on return.
    v.stageType = getQuestType(v.area);
    game.bgm.loadPlay("sound/bgm_result.wav");
    gm.nowLoadingGroup().stopFunc();
    drawStatic();
}

// Builds three layers in drawing order: the background, the rows and buttons, and the popups above
// them. The order matters for touches too, as the full-screen tap area added later goes into the
// background layer, beneath the unit pieces.
void ModeResult::drawStatic() {
    const DrawEnv env = game.drawEnv();
    now->group = gm.camera()->newGroup();
    now->group->name = "result";
    now->bgGroup = now->group->newGroup();
    now->buttonGroup = now->group->newGroup();
    now->buttonGroup->name = "buttonGroup";
    now->popupGroup = now->group->newGroup();
    now->popupGroup->name = "popupGroup";
    const std::string tile = "image/document/map/" + now->stageImage + "/tile_1.png";
    // Runs one tile step past the stage's bottom edge so that no strip stays uncovered. Each tile
    // is scaled to the stage's width, and the width check avoids dividing by zero for a picture
    // without a size.
    for (double y = 0; y < platform::kStageHeight + kTileStep; y += kTileStep) {
        auto t = setImage(env, *now->bgGroup, tile);
        if (t->width() > 0) t->xScale = t->yScale = platform::kStageWidth / t->width();
        t->x = kCx;
        t->y = y;
    }
    placeImage(env, *now->bgGroup, "image/battle/deepest.png", kCx, 20);
    auto veil = now->bgGroup->newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth,
                                      platform::kStageHeight);
    veil->setFillColor(0, 0, 0, 150);
    placeImage(env, *now->bgGroup, "image/result/title.png", kCx, 30);
    placeImage(env, *now->bgGroup, "image/result/title_b.png", kCx, platform::kStageHeight - 15);

    std::string areaName, stageName;
    // Both names stay empty, and their plates blank, when the master data is not loaded, when the
    // kind or area is unknown, or when the stage is out of range. Stages count from 1, so stage 3
    // reads element 2 of the array.
    if (game.state.STAGE_MASTERS) {
        const auto kind = game.state.STAGE_MASTERS->find(now->stageType);
        if (kind != game.state.STAGE_MASTERS->end()) {
            const auto a = kind->second.find(now->area);
            if (a != kind->second.end() && now->stage >= 1 && a->second.stage.is_array() &&
                static_cast<std::size_t>(now->stage) <= a->second.stage.size()) {
                areaName = a->second.view;
                stageName = a->second.stage[static_cast<std::size_t>(now->stage - 1)].value(
                    "name", std::string());
            }
        }
    }
    // A name on its plate, shrunk to the plate's width.
    const auto plateName = [&](const char* plate, const std::string& text, const char* name,
                               double size, double width, double y) {
        placeImage(env, *now->buttonGroup, plate, kCx, y);
        auto label = drawText(env, text, 0, 0, size);
        label->name = name;
        shrinkTo(*label, width);
        label->x = kCx;
        label->y = y;
        now->buttonGroup->insert(label);
    };
    plateName("image/battle/areaName.png", areaName, "areaName", 14, 180, 75);
    plateName("image/battle/stageName.png", stageName, "stageName", 10, 110, 100);
    const char* rows[3] = {"image/result/result_a.png", "image/result/result_b.png",
                           "image/result/result_c.png"};
    for (int i = 0; i < 3; ++i) {
        // Gives 150, 190 and 230. The heights are kept in the visit because roll and stopRow place
        // their numbers and stars on the same lines.
        now->rowY[i] = kRowTop + kRowGap * i;
        placeImage(env, *now->buttonGroup, rows[i], kCx, now->rowY[i]);
        placeImage(env, *now->buttonGroup, "image/result/star_base.png", kStarX, now->rowY[i]);
    }
}

// One-off steps set Idle before their call, so the next frame does not run them again and a mode
// set inside the call would survive. CountExp stays in force and runs countStep on each frame
// until that method changes the mode itself.
void ModeResult::play(const platform::FrameEvent&) {
    switch (now->mode) {
        case Mode::Reveal:
            now->mode = Mode::Idle;
            startReveal();
            break;
        case Mode::CountExp:
            countStep();
            break;
        case Mode::Drops:
            now->mode = Mode::Idle;
            drawDrops();
            break;
        case Mode::Prompt:
            drawPrompt();
            now->mode = Mode::WaitTap;
            break;
        case Mode::Offer:
            now->mode = Mode::Idle;
            drawOffer();
            break;
        case Mode::Idle:
        case Mode::WaitTap:
            break;
    }
}

// Swaps the row's number for a new random one of four digits and schedules itself again after
// kRollMs. The loop ends when rolling[row] is empty: stopRow clears it, and the call still pending
// then returns at the first check.
void ModeResult::roll(int row) {
    if (!now->rolling[row] || !now->buttonGroup) return;
    now->rolling[row] = del(now->rolling[row]);
    const auto n = game.platform.random().intIn(1000, 9999);
    auto t = drawText(game.drawEnv(), static_cast<double>(n), 0, 0, 15);
    t->name = "rolling_" + std::to_string(row);
    t->x = kValueX;
    t->y = now->rowY[row];
    now->buttonGroup->insert(t);
    now->rolling[row] = t;
    visit().delay(kRollMs, [this, row] { roll(row); });
}

// Lays out the timeline up to the gold. The rows stop one after another, kRowStepMs apart, each
// with its own value and star: defeated enemies with starA, turns with starB and the dead count
// with starC.
void ModeResult::startReveal() {
    for (int i = 0; i < 3; ++i) {
        // An empty group as a placeholder: roll returns at once for a row whose slot is empty, so
        // without it the rolling would not begin.
        now->rolling[i] = now->buttonGroup->newGroup();
        roll(i);
    }
    const std::int64_t values[3] = {now->enemyBuster, now->turn, now->deadCount};
    const bool stars[3] = {now->starA, now->starB, now->starC};
    for (int i = 0; i < 3; ++i)
        visit().delay(kFirstRowMs + kRowStepMs * i,
                      [this, i, v = values[i], s = stars[i]] { stopRow(i, v, s); });
    // With diamonds to show, the gold waits until their window has been closed and then for
    // kGoldDelayMs more. Without them just the delay applies, so both paths reach goldStep.
    visit().delay(kGoldMs, [this] {
        if (now->getDia > 0)
            getDiaFunc([this] { visit().delay(kGoldDelayMs, [this] { goldStep(); }); });
        else
            visit().delay(kGoldDelayMs, [this] { goldStep(); });
    });
}

// Clears the rolling slot first, which also ends the roll loop for this row, and then draws the
// final value in the same place. The star is added just for a condition that was met.
void ModeResult::stopRow(int row, std::int64_t value, bool star) {
    now->rolling[row] = del(now->rolling[row]);
    const DrawEnv env = game.drawEnv();
    auto t = drawText(env, static_cast<double>(value), 0, 0, 15);
    t->name = "value_" + std::to_string(row);
    t->x = kValueX;
    t->y = now->rowY[row];
    now->buttonGroup->insert(t);
    if (!star) return;
    auto starGroup = now->buttonGroup->newGroup();
    starGroup->name = "star_" + std::to_string(row);
    starGroup->x = kStarX;
    starGroup->y = now->rowY[row];
    placeImage(env, *starGroup, "image/result/star_wing.png", 0, 0);
    placeImage(env, *starGroup, "image/result/star.png", 0, 0);
    platform::TweenParams tp;
    // These are starting values: the star shrinks from double size and full transparency to its
    // normal look.
    tp.props = {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}};
    tp.time = 200;
    visit().from(starGroup, tp);
}

// Shows the gold gained exactly as posted; the bonus is a badge beside it and is not multiplied in
// here. The experience step follows after kExpDelayMs.
void ModeResult::goldStep() {
    now->goldShown = true;
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now->buttonGroup, "image/result/gold_base.png", kCx, kGoldY);
    auto gold = drawText(env, "+" + std::to_string(now->goldPlus), 0, 0, 15);
    gold->name = "gold";
    gold->x = kCx + 40;
    gold->y = kGoldY;
    now->buttonGroup->insert(gold);
    // A bonus of 1 means no bonus and shows no badge. The pictures are numbered one lower than the
    // factor, so a bonus of 3 uses bonus_2.png.
    if (now->bonus > 1) {
        placeImage(env, *now->buttonGroup, "image/result/bonus.png", 250, kGoldY)->name =
            "bonusBadge";
        placeImage(env, *now->buttonGroup,
                   "image/result/bonus_" + std::to_string(now->bonus - 1) + ".png", 275, kGoldY)
            ->name = "bonus_" + std::to_string(now->bonus - 1);
    }
    visit().delay(kExpDelayMs, [this] { expStep(); });
}

// Draws the gauge at the state before the quest, with the old level and experience, and then hands
// over to countStep by setting CountExp. The gauge of 150 by 5 sits centred in a frame of 152 by
// 7, which leaves one point on each side.
void ModeResult::expStep() {
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now->buttonGroup, "image/result/exp_base.png", kCx, kExpY);
    auto frame = now->buttonGroup->newRoundedRect(kCx + 20, kExpY + 8, 152, 7, 2);
    frame->setFillColor(0, 0, 0, 0);
    frame->strokeWidth = 1;
    auto gaugeGroup = now->buttonGroup->newGroup();
    gaugeGroup->x = kCx + 20;
    gaugeGroup->y = kExpY + 8;
    now->gauge = makeGauge(*gaugeGroup, 150, 5, {platform::Color{0, 0, 0, 255}, kGaugeColour});
    const double next = getExpTable(1, static_cast<int>(now->lvBefore));
    updateGauge(static_cast<double>(now->expBefore), next, *now->gauge, std::nullopt, kGaugeColour);
    placeImage(env, *now->buttonGroup, "image/home/status_lv_b.png", 70, kExpY);
    lvDraw();
    expDraw(static_cast<double>(now->expBefore), next);
    now->mode = Mode::CountExp;
}

// Removes the previous drawing before making the new one, as countStep calls this again at each
// level gained.
void ModeResult::lvDraw() {
    now->lvText = del(now->lvText);
    now->lvText = now->buttonGroup->newGroup();
    now->lvText->name = "lv";
    NumStyle style;
    style.prefix = "lvb";
    style.scale = 0.5;
    style.spacing = 10;
    drawNumOld(game.drawEnv(), *now->lvText, static_cast<double>(now->lvBefore), 95, kExpY,
               NumAlign::Right, style);
}

// Replaces the text of the form value/max. When both are zero or less the old text is removed and
// nothing takes its place.
void ModeResult::expDraw(double value, double max) {
    now->expText = del(now->expText);
    if (value <= 0 && max <= 0) return;
    auto t = drawText(game.drawEnv(),
                      platform::numberToText(value) + "/" + platform::numberToText(max), 0, 0, 12);
    t->name = "exp";
    // Keeps the right edge at kCx + 96 whatever the text's length. That is where the gauge's frame
    // ends: its centre at kCx + 20 plus half of its 152 points.
    t->x = kCx + 96 - t->width() / 2;
    t->y = kExpY - 4;
    now->buttonGroup->insert(t);
    now->expText = t;
}

// Moves one frame's share of the gained experience from exp to expBefore, so the two together hold
// what is still to be spread over the levels. A call raises the level at most once, and the
// remainder is carried into the next level.
void ModeResult::countStep() {
    if (now->exp > 0) {
        double next = getExpTable(1, static_cast<int>(now->lvBefore));
        // A thirtieth of the level's need, rounded up, but no more than is left. With a need of
        // 100 the step is 4; from 98 that gives 102, so the level rises and 2 are carried over.
        // Rounding up keeps the step above zero for small needs.
        const auto step =
            std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(next / 30)), now->exp);
        now->exp -= step;
        now->expBefore += step;
        if (static_cast<double>(now->expBefore) >= next) {
            now->expBefore -= static_cast<std::int64_t>(next);
            now->lvBefore += 1;
            lvDraw();
            // Read again for the new level, because the gauge update below must measure the
            // carried remainder against the new need.
            next = getExpTable(1, static_cast<int>(now->lvBefore));
            expDraw(0, next);
            lvup();
            now->lvupFlag = false;
        } else {
            expDraw(static_cast<double>(now->expBefore), next);
        }
        if (now->gauge)
            updateGauge(static_cast<double>(now->expBefore), next, *now->gauge, std::nullopt,
                        kGaugeColour);
    }
    // The count goes on behind an open level-up window; it is the move to the drops that waits for
    // lvupFlag, which the window's closing handler sets. With no experience gained the test passes
    // on the first frame.
    if (now->exp == 0 && now->lvupFlag) now->mode = Mode::Drops;
}

// Expects lvBefore to be raised already, so it is the level reached and the one below it is the
// old level. Reaching level 5 shows power, cost and friend limit each as the pair for 4 and 5.
void ModeResult::lvup() {
    ++now->levelUps;
    const std::int64_t reached = now->lvBefore, before = now->lvBefore - 1;
    auto arrow = [](std::int64_t a, std::int64_t b) {
        return std::to_string(a) + " → " + std::to_string(b);
    };
    MessageContent c;
    c.souce = {game.text("result.levelUp",
                         {std::to_string(reached), arrow(getPower(before), getPower(reached)),
                          arrow(getCost(before), getCost(reached)),
                          arrow(getFriendMax(before), getFriendMax(reached))})};
    MessageImage image;
    image.name = "image/ui/lvup.png";
    // Above the text, inside the window: the page's first line is empty for it.
    image.props = {{"y", kLvupY}};
    image.func = [this](const std::shared_ptr<platform::Image>& img) {
        game.sound.play("sound/gard.wav");
        platform::TweenParams tp;
        tp.props = {{"xScale", img->xScale * 2}, {"yScale", img->yScale * 2}, {"alpha", 0}};
        tp.time = 200;
        // kept: the window lives in the message layer and closes itself.
        game.platform.tweens().from(img, tp);
    };
    image.tapFunc = [] {};
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.ry = 30;
    ok.tapFunc = [] {};
    c.souceImage = {{image, ok}};
    makeMessage(*this, std::move(c), std::nullopt, visit().guard([this] {
        now->lvupFlag = true;
        game.sound.play("sound/click.wav");
    }));
}

// Opens a window whose text is just blank lines; the plate picture's func draws the real content
// around itself. onClosed runs when the window closes and carries the reveal on to the gold, so
// dropping that call would stop the screen here.
void ModeResult::getDiaFunc(std::function<void()> onClosed) {
    MessageContent c;
    c.souce = {"\n\n\n"};
    MessageImage plate;
    plate.name = "image/font/tn.png";
    // In the middle of the window; what it draws stands around it, inside the window.
    plate.props = {{"y", kWindowY}};
    plate.func = [this](const std::shared_ptr<platform::Image>& img) {
        platform::Group* parent = img->parent();
        if (!parent) return;
        const DrawEnv env = game.drawEnv();
        // Everything is placed relative to the plate. With it at 240 the stars stand at 195, the
        // icon and number at 230 and the sentence at 255.
        const double y = img->y;
        placeImage(env, *parent, "image/result/bonus_b.png", kCx, y);
        placeImage(env, *parent, "image/ui/icon_diamond.png", kCx - 30, y - 10);
        NumStyle style;
        style.prefix = "lv_";
        style.scale = 0.5;
        style.spacing = 8;
        drawNumOld(env, *parent, static_cast<double>(now->getDia), kCx - 10, y - 10,
                   NumAlign::Right, style);
        auto text =
            drawText(env, game.text("result.diamonds", {std::to_string(now->getDia)}), 0, 0, 14);
        text->name = "diaText";
        text->x = kCx;
        text->y = y + 15;
        parent->insert(text);
        for (int i = -1; i <= 1; ++i) {
            placeImage(env, *parent, "image/result/star_wing.png", kCx + 30 * i, y - 45);
            placeImage(env, *parent, "image/result/star.png", kCx + 30 * i, y - 45);
        }
        game.sound.play("sound/gard.wav");
    };
    MessageImage ok;
    ok.name = "image/ui/ok.png";
    ok.ry = 30;
    ok.tapFunc = [] {};
    c.souceImage = {{plate, ok}};
    makeMessage(*this, std::move(c), std::nullopt,
                visit().guard([this, onClosed = std::move(onClosed)] {
                    if (onClosed) onClosed();
                    game.sound.play("sound/click.wav");
                }));
}

// Drops small tokens into a row, one for each unit won, and then starts revealNext, which turns
// them over one by one. With no units a text is shown instead, and revealNext goes straight on to
// the prompt.
void ModeResult::drawDrops() {
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now->buttonGroup, "image/result/unit_base.png", kCx, kDropY - 35);
    // An invisible strip that swallows touches, so a tap that lands between the units does not
    // reach the full-screen tap area and leave the screen.
    auto strip = now->buttonGroup->newRect(kCx, kDropY, platform::kStageWidth, 40);
    strip->setFillColor(0, 0, 0, 0);
    swallowTouches(*strip);
    if (now->unit.empty()) {
        auto none = drawText(env, game.text("result.noUnits"), 0, 0, 14);
        none->name = "noUnits";
        none->x = kCx;
        none->y = kDropY;
        now->buttonGroup->insert(none);
    }
    for (std::size_t i = 1; i <= now->unit.size(); ++i) {
        const CharaRecord chara = lookupCharaData(now->unit[i - 1]);
        auto piece = makeDropPiece(env, chara.atb, chara.rare);
        now->buttonGroup->insert(piece);
        piece->name = "drop_" + std::to_string(i);
        const double di = static_cast<double>(i);
        // Spreads ten pieces of 25.5 points over 320 with eleven equal gaps: 255 + 65 = 320. The
        // first centre is at about 18.7, the second at about 50.1 and the tenth at about 301.3; an
        // eleventh would be centred beyond 320.
        piece->x = (65.0 / 11) * di + 25.5 * (di - 0.5);
        piece->y = kDropY;
        piece->xScale = piece->yScale = 0.5;
        platform::TweenParams tp;
        tp.props = {{"y", kDropFromY}, {"xScale", 0.35}, {"yScale", 0.35}, {"alpha", 0}};
        tp.time = 300;
        visit().from(piece, tp);
        // Kept in the same order as the unit list, because revealNext uses one index for both.
        now->tokens.push_back(piece);
    }
    revealNext(std::make_shared<int>(0));
}

// Shows the status card of a unit at level 1 and fades the popup layer in. onClose runs after the
// layer has been emptied, and also at once when no card can be built, so a reveal waiting on it
// goes on either way.
void ModeResult::openCard(int no, std::function<void()> onClose) {
    const UnitEntry entry{no, 1, std::nullopt};
    const auto params =
        makeParams(game.platform.random(), UnitType::player, std::vector<UnitEntry>{entry}, 1);
    if (!params) {
        if (onClose) onClose();
        return;
    }
    now->popupGroup->alpha = 0;
    platform::TweenParams tp;
    tp.props = {{"alpha", 1}};
    tp.time = 500;
    visit().to(now->popupGroup, tp);
    makeStatusWindow(*this, *params, now->popupGroup, StatusMode::Result,
                     visit().guard([this, onClose = std::move(onClose)] {
                         allDelete(*now->popupGroup);
                         if (onClose) onClose();
                     }));
}

// Reveals one unit per call and then calls itself for the next: directly for a known unit, after
// the card is closed for a new one. The counter is shared because the delayed callbacks outlive
// the call; it starts at 0 and is raised first, so it counts units from 1.
void ModeResult::revealNext(std::shared_ptr<int> k) {
    ++*k;
    visit().delay(100, [this, k] {
        const auto index = static_cast<std::size_t>(*k);
        // Past the last unit the chain ends and play draws the prompt on its next frame.
        if (index > now->unit.size()) {
            now->mode = Mode::Prompt;
            return;
        }
        const int no = now->unit[index - 1];
        auto token = now->tokens[index - 1];
        platform::TweenParams tp;
        // The token grows and fades away while the full piece appears in its place.
        tp.props = {{"xScale", 0.75}, {"yScale", 0.75}, {"y", 390}, {"alpha", 0}};
        tp.time = 300;
        visit().to(token, tp);
        const DrawEnv env = game.drawEnv();
        auto full = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
        now->buttonGroup->insert(full);
        full->name = "unit" + std::to_string(index);
        // Half the 51-point token: its own scale already makes it 51 points.
        full->xScale *= 0.5;
        full->yScale *= 0.5;
        full->x = token->x;
        full->y = kDropY;
        // The last flag is set by drawPrompt, so until then a tap is taken but opens nothing and
        // cannot put a second card over one that the reveal itself has opened.
        full->addTapListener([this, no](const platform::TapEvent&) {
            if (now->last) openCard(no, nullptr);  // after the reveal only
            return true;
        });
        const auto before = now->newUnits.size();
        // Erases every entry with this number, and a changed size tells that the unit is new. With
        // units 7 and 7 and a new list of 7, the first is labelled and shows its card, while the
        // second counts as known.
        std::erase(now->newUnits, no);
        if (now->newUnits.size() == before) {
            revealNext(k);
            return;
        }
        auto label = drawText(env, "New", 0, 0, 10, platform::Color{255, 0, 0, 255});
        label->name = "new_" + std::to_string(index);
        label->x = full->x;
        label->y = kDropY - 12;
        now->buttonGroup->insert(label);
        visit().delay(300, [this, no, k] { openCard(no, [this, k] { revealNext(k); }); });
    });
}

// Makes the screen leavable by tap and, through the last flag, lets the unit pieces open their
// cards. The flag also keeps a second call from adding another tap area.
void ModeResult::drawPrompt() {
    if (now->last) return;
    now->last = true;
    const DrawEnv env = game.drawEnv();
    auto tapArea = now->bgGroup->newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth,
                                         platform::kStageHeight);
    tapArea->name = "resultTap";
    tapArea->setFillColor(0, 0, 0, 0);
    tapArea->addTapListener([this](const platform::TapEvent&) {
        // The tap area stays in the background layer while the offer is shown; this check makes it
        // ignore taps there, so the offer has to be answered with its buttons.
        if (now->mode != Mode::WaitTap) return true;
        game.sound.play("sound/click.wav");
        // Without a helper, or when checkFriends accepts the id, there is nothing to offer and the
        // screen closes directly. Otherwise play draws the offer on its next frame.
        const std::int64_t id = now->helper.is_object() ? numberIn(now->helper, "id") : 0;
        if (id == 0 || checkFriends(game.state, id))
            homeFunc();
        else
            now->mode = Mode::Offer;
        return true;
    });
    placeImage(env, *now->buttonGroup, "image/ui/ok.png", kCx, 450)->name = "resultOk";
}

// Clears the result rows, the gauge and the unit pieces out of the button layer and puts the
// question in their place. A tap on the helper's row opens the leader's card, or does nothing when
// its data cannot be built.
void ModeResult::drawOffer() {
    allDelete(*now->buttonGroup);
    const DrawEnv env = game.drawEnv();
    placeImage(env, *now->buttonGroup, "image/result/helper.png", kCx, 150);
    auto row = now->buttonGroup->newGroup();
    row->x = kCx;
    row->y = 210;
    setOtherPlayerList(game, *row, otherPlayerOf(now->helper), nullptr,
                       [this](const platform::TapEvent&, const OtherPlayer& p) {
                           const UnitEntry leader{static_cast<int>(p.leaderno),
                                                  static_cast<int>(p.leaderlv), std::nullopt};
                           const auto params = makeParams(game.platform.random(), UnitType::player,
                                                          std::vector<UnitEntry>{leader}, 1);
                           if (!params) return;
                           makeStatusWindow(*this, *params, now->popupGroup, StatusMode::Result,
                                            [this] { allDelete(*now->popupGroup); });
                       });
    auto q = drawText(env, game.text("result.friendOffer"), 0, 0, 14);
    q->name = "offerText";
    q->x = kCx;
    q->y = 270;
    now->buttonGroup->insert(q);
    auto yes = placeImage(env, *now->buttonGroup, "image/ui/button_yes.png", 100, 330);
    yes->name = "offerYes";
    // Leaving is tied to the callback handed to friendSend rather than to the tap itself, whereas
    // the no button leaves at once.
    Push(game, yes, [this](const platform::TapEvent&) {
        friendSend(*this, std::to_string(numberIn(now->helper, "id")), nullptr,
                   visit().guard([this] { homeFunc(); }));
    });
    auto no = placeImage(env, *now->buttonGroup, "image/ui/button_no.png", 220, 330);
    no->name = "offerNo";
    Push(game, no, [this](const platform::TapEvent&) { homeFunc(); });
}

// After the first stage of the first area the player goes to the home screen. Other results return
// to the quest screen, with the stage kind posted along.
void ModeResult::homeFunc() {
    if (now->area == 1 && now->stage == 1)
        gm.setView(views::mode_home);
    else
        gm.setView(views::mode_quest, Json{{"stageType", now->stageType}});
}

// Empties and removes the screen's group while the visit still holds it, then drops the visit. The
// order matters: after the reset now has no fields left to read.
void ModeResult::final() {
    if (now->group) allDelete(*now->group);
    del(now->group);
    now.reset();
}

}  // namespace game
