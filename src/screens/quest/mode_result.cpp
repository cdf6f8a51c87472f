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
constexpr double kGoldY = 275, kExpY = 315, kDropY = 395, kDropFromY = 345;
// The message windows stand on the stage's middle; the level-up picture sits in the top of
// the medium window, over its page's first (empty) line.
constexpr double kWindowY = 240, kLvupY = 160;
const platform::Color kGaugeColour{255, 200, 0, 255};

bool flagIn(const Json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key)) return false;
    const Json& v = obj[key];
    if (v.is_boolean()) return v.get<bool>();
    return quest::numberIn(obj, key) != 0;
}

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

void ModeResult::init(const Post& post) {
    area = numberIn(post, "area");
    stage = numberIn(post, "stage");
    enemyBuster = numberIn(post, "enemyBuster");
    turn = numberIn(post, "turn");
    deadCount = numberIn(post, "deadCount");
    bonus = numberIn(post, "bonus");
    goldPlus = numberIn(post, "goldPlus");
    lvBefore = std::max<std::int64_t>(1, numberIn(post, "lvBefore", 1));
    expBefore = numberIn(post, "expBefore");
    exp = std::max<std::int64_t>(0, numberIn(post, "exp"));
    getDia = numberIn(post, "getDia");
    starA = flagIn(post, "starA");
    starB = flagIn(post, "starB");
    starC = flagIn(post, "starC");
    unit = numbersIn(post, "unit");
    newUnits = numbersIn(post, "new");
    helper = post.is_object() && post.contains("helper") && post["helper"].is_object()
                 ? post["helper"]
                 : Json();
    stageImage = post.is_object() && post.contains("stageImage") && post["stageImage"].is_string()
                     ? post["stageImage"].get<std::string>()
                     : "";
    stageType = getQuestType(area);
    lvupFlag = true;
    levelUps = 0;
    goldShown = false;
    last_ = false;
    tokens_.clear();
    gauge_.reset();
    game.bgm.loadPlay("sound/bgm_result.wav");
    gm.nowLoadingGroup().stopFunc();
    drawStatic();
    mode = 1;
}

void ModeResult::drawStatic() {
    const DrawEnv env = game.drawEnv();
    group_ = gm.camera()->newGroup();
    group_->name = "result";
    bgGroup_ = group_->newGroup();
    buttonGroup_ = group_->newGroup();
    buttonGroup_->name = "buttonGroup";
    popupGroup_ = group_->newGroup();
    popupGroup_->name = "popupGroup";
    const std::string tile = "image/document/map/" + stageImage + "/tile_1.png";
    for (double y = 0; y < platform::kStageHeight + kTileStep; y += kTileStep) {
        auto t = setImage(env, *bgGroup_, tile);
        if (t->width() > 0) t->xScale = t->yScale = platform::kStageWidth / t->width();
        t->x = kCx;
        t->y = y;
    }
    placeImage(env, *bgGroup_, "image/battle/deepest.png", kCx, 20);
    auto veil = bgGroup_->newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth,
                                  platform::kStageHeight);
    veil->setFillColor(0, 0, 0, 150);
    placeImage(env, *bgGroup_, "image/result/title.png", kCx, 30);
    placeImage(env, *bgGroup_, "image/result/title_b.png", kCx, platform::kStageHeight - 15);

    std::string areaName, stageName;
    if (game.state.STAGE_MASTERS) {
        const auto kind = game.state.STAGE_MASTERS->find(stageType);
        if (kind != game.state.STAGE_MASTERS->end()) {
            const auto a = kind->second.find(area);
            if (a != kind->second.end() && stage >= 1 && a->second.stage.is_array() &&
                static_cast<std::size_t>(stage) <= a->second.stage.size()) {
                areaName = a->second.view;
                stageName = a->second.stage[static_cast<std::size_t>(stage - 1)].value(
                    "name", std::string());
            }
        }
    }
    // A name on its plate, shrunk to the plate's width.
    const auto plateName = [&](const char* plate, const std::string& text, const char* name,
                               double size, double width, double y) {
        placeImage(env, *buttonGroup_, plate, kCx, y);
        auto label = drawText(env, text, 0, 0, size);
        label->name = name;
        shrinkTo(*label, width);
        label->x = kCx;
        label->y = y;
        buttonGroup_->insert(label);
    };
    plateName("image/battle/areaName.png", areaName, "areaName", 14, 180, 75);
    plateName("image/battle/stageName.png", stageName, "stageName", 10, 110, 100);
    const char* rows[3] = {"image/result/result_a.png", "image/result/result_b.png",
                           "image/result/result_c.png"};
    for (int i = 0; i < 3; ++i) {
        rowY_[i] = kRowTop + kRowGap * i;
        placeImage(env, *buttonGroup_, rows[i], kCx, rowY_[i]);
        placeImage(env, *buttonGroup_, "image/result/star_base.png", kStarX, rowY_[i]);
    }
}

void ModeResult::play(const platform::FrameEvent&) {
    switch (mode) {
        case 1:
            mode = 0;
            startReveal();
            break;
        case 2:
            countStep();
            break;
        case 3:
            mode = 0;
            drawDrops();
            break;
        case 4:
            drawPrompt();
            mode = 5;
            break;
        case 6:
            mode = 0;
            drawOffer();
            break;
        default:
            break;
    }
}

void ModeResult::roll(int row) {
    if (!rolling_[row] || !buttonGroup_) return;
    rolling_[row] = del(rolling_[row]);
    const auto n = game.platform.random().intIn(1000, 9999);
    auto t = drawText(game.drawEnv(), static_cast<double>(n), 0, 0, 15);
    t->name = "rolling_" + std::to_string(row);
    t->x = kValueX;
    t->y = rowY_[row];
    buttonGroup_->insert(t);
    rolling_[row] = t;
    visit().delay(kRollMs, [this, row] { roll(row); });
}

void ModeResult::startReveal() {
    for (int i = 0; i < 3; ++i) {
        rolling_[i] = buttonGroup_->newGroup();
        roll(i);
    }
    const std::int64_t values[3] = {enemyBuster, turn, deadCount};
    const bool stars[3] = {starA, starB, starC};
    for (int i = 0; i < 3; ++i)
        visit().delay(kFirstRowMs + kRowStepMs * i,
                      [this, i, v = values[i], s = stars[i]] { stopRow(i, v, s); });
    visit().delay(kGoldMs, [this] {
        if (getDia > 0)
            getDiaFunc([this] { visit().delay(kGoldDelayMs, [this] { goldStep(); }); });
        else
            visit().delay(kGoldDelayMs, [this] { goldStep(); });
    });
}

void ModeResult::stopRow(int row, std::int64_t value, bool star) {
    rolling_[row] = del(rolling_[row]);
    const DrawEnv env = game.drawEnv();
    auto t = drawText(env, static_cast<double>(value), 0, 0, 15);
    t->name = "value_" + std::to_string(row);
    t->x = kValueX;
    t->y = rowY_[row];
    buttonGroup_->insert(t);
    if (!star) return;
    auto starGroup = buttonGroup_->newGroup();
    starGroup->name = "star_" + std::to_string(row);
    starGroup->x = kStarX;
    starGroup->y = rowY_[row];
    placeImage(env, *starGroup, "image/result/star_wing.png", 0, 0);
    placeImage(env, *starGroup, "image/result/star.png", 0, 0);
    platform::TweenParams tp;
    tp.props = {{"xScale", 2}, {"yScale", 2}, {"alpha", 0}};
    tp.time = 200;
    visit().from(starGroup, tp);
}

void ModeResult::goldStep() {
    goldShown = true;
    const DrawEnv env = game.drawEnv();
    placeImage(env, *buttonGroup_, "image/result/gold_base.png", kCx, kGoldY);
    auto gold = drawText(env, "+" + std::to_string(goldPlus), 0, 0, 15);
    gold->name = "gold";
    gold->x = kCx + 40;
    gold->y = kGoldY;
    buttonGroup_->insert(gold);
    if (bonus > 1) {
        placeImage(env, *buttonGroup_, "image/result/bonus.png", 250, kGoldY)->name = "bonusBadge";
        placeImage(env, *buttonGroup_, "image/result/bonus_" + std::to_string(bonus - 1) + ".png",
                   275, kGoldY)
            ->name = "bonus_" + std::to_string(bonus - 1);
    }
    visit().delay(kExpDelayMs, [this] { expStep(); });
}

void ModeResult::expStep() {
    const DrawEnv env = game.drawEnv();
    placeImage(env, *buttonGroup_, "image/result/exp_base.png", kCx, kExpY);
    auto frame = buttonGroup_->newRoundedRect(kCx + 20, kExpY + 8, 152, 7, 2);
    frame->setFillColor(0, 0, 0, 0);
    frame->strokeWidth = 1;
    auto gaugeGroup = buttonGroup_->newGroup();
    gaugeGroup->x = kCx + 20;
    gaugeGroup->y = kExpY + 8;
    gauge_ = makeGauge(*gaugeGroup, 150, 5, {platform::Color{0, 0, 0, 255}, kGaugeColour});
    const double next = getExpTable(1, static_cast<int>(lvBefore));
    updateGauge(static_cast<double>(expBefore), next, *gauge_, std::nullopt, kGaugeColour);
    placeImage(env, *buttonGroup_, "image/home/status_lv_b.png", 70, kExpY);
    lvDraw();
    expDraw(static_cast<double>(expBefore), next);
    mode = 2;
}

void ModeResult::lvDraw() {
    lvText_ = del(lvText_);
    lvText_ = buttonGroup_->newGroup();
    lvText_->name = "lv";
    NumStyle style;
    style.prefix = "lvb";
    style.scale = 0.5;
    style.spacing = 10;
    drawNumOld(game.drawEnv(), *lvText_, static_cast<double>(lvBefore), 95, kExpY, NumAlign::Right,
               style);
}

void ModeResult::expDraw(double value, double max) {
    expText_ = del(expText_);
    if (value <= 0 && max <= 0) return;
    auto t = drawText(game.drawEnv(),
                      platform::numberToText(value) + "/" + platform::numberToText(max), 0, 0, 12);
    t->name = "exp";
    t->x = kCx + 96 - t->width() / 2;
    t->y = kExpY - 4;
    buttonGroup_->insert(t);
    expText_ = t;
}

void ModeResult::countStep() {
    if (exp > 0) {
        double next = getExpTable(1, static_cast<int>(lvBefore));
        const auto step =
            std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(next / 30)), exp);
        exp -= step;
        expBefore += step;
        if (static_cast<double>(expBefore) >= next) {
            expBefore -= static_cast<std::int64_t>(next);
            lvBefore += 1;
            lvDraw();
            next = getExpTable(1, static_cast<int>(lvBefore));
            expDraw(0, next);
            lvup();
            lvupFlag = false;
        } else {
            expDraw(static_cast<double>(expBefore), next);
        }
        if (gauge_)
            updateGauge(static_cast<double>(expBefore), next, *gauge_, std::nullopt, kGaugeColour);
    }
    if (exp == 0 && lvupFlag) mode = 3;
}

void ModeResult::lvup() {
    ++levelUps;
    const std::int64_t now = lvBefore, before = lvBefore - 1;
    auto arrow = [](std::int64_t a, std::int64_t b) {
        return std::to_string(a) + " → " + std::to_string(b);
    };
    MessageContent c;
    c.souce = {"\nプレイヤーLvが" + std::to_string(now) +
               "になりました!!\n体力が全回復しました!\n\n体力最大\u3000\u3000 " +
               arrow(getPower(before), getPower(now)) + "\nコスト\u3000\u3000\u3000 " +
               arrow(getCost(before), getCost(now)) + "\nフレンド数\u3000 " +
               arrow(getFriendMax(before), getFriendMax(now))};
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
        lvupFlag = true;
        game.sound.play("sound/click.wav");
    }));
}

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
        const double y = img->y;
        placeImage(env, *parent, "image/result/bonus_b.png", kCx, y);
        placeImage(env, *parent, "image/ui/icon_diamond.png", kCx - 30, y - 10);
        NumStyle style;
        style.prefix = "lv_";
        style.scale = 0.5;
        style.spacing = 8;
        drawNumOld(env, *parent, static_cast<double>(getDia), kCx - 10, y - 10, NumAlign::Right,
                   style);
        auto text = drawText(env, "ダイヤを" + std::to_string(getDia) + "個獲得しました", 0, 0, 14);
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

void ModeResult::drawDrops() {
    const DrawEnv env = game.drawEnv();
    placeImage(env, *buttonGroup_, "image/result/unit_base.png", kCx, kDropY - 35);
    auto strip = buttonGroup_->newRect(kCx, kDropY, platform::kStageWidth, 40);
    strip->setFillColor(0, 0, 0, 0);
    swallowTouches(*strip);
    if (unit.empty()) {
        auto none = drawText(env, "無し", 0, 0, 14);
        none->name = "noUnits";
        none->x = kCx;
        none->y = kDropY;
        buttonGroup_->insert(none);
    }
    for (std::size_t i = 1; i <= unit.size(); ++i) {
        const CharaRecord chara = lookupCharaData(unit[i - 1]);
        auto piece = makeDropPiece(env, chara.atb, chara.rare);
        buttonGroup_->insert(piece);
        piece->name = "drop_" + std::to_string(i);
        const double di = static_cast<double>(i);
        piece->x = (65.0 / 11) * di + 25.5 * (di - 0.5);
        piece->y = kDropY;
        piece->xScale = piece->yScale = 0.5;
        platform::TweenParams tp;
        tp.props = {{"y", kDropFromY}, {"xScale", 0.35}, {"yScale", 0.35}, {"alpha", 0}};
        tp.time = 300;
        visit().from(piece, tp);
        tokens_.push_back(piece);
    }
    revealNext(std::make_shared<int>(0));
}

void ModeResult::openCard(int no, std::function<void()> onClose) {
    const UnitEntry entry{no, 1, std::nullopt};
    const auto params =
        makeParams(game.platform.random(), "player", std::vector<UnitEntry>{entry}, 1);
    if (!params) {
        if (onClose) onClose();
        return;
    }
    popupGroup_->alpha = 0;
    platform::TweenParams tp;
    tp.props = {{"alpha", 1}};
    tp.time = 500;
    visit().to(popupGroup_, tp);
    makeStatusWindow(*this, *params, popupGroup_, StatusMode::Result,
                     visit().guard([this, onClose = std::move(onClose)] {
                         allDelete(*popupGroup_);
                         if (onClose) onClose();
                     }));
}

void ModeResult::revealNext(std::shared_ptr<int> k) {
    ++*k;
    visit().delay(100, [this, k] {
        const auto index = static_cast<std::size_t>(*k);
        if (index > unit.size()) {
            mode = 4;
            return;
        }
        const int no = unit[index - 1];
        auto token = tokens_[index - 1];
        platform::TweenParams tp;
        tp.props = {{"xScale", 0.75}, {"yScale", 0.75}, {"y", 390}, {"alpha", 0}};
        tp.time = 300;
        visit().to(token, tp);
        const DrawEnv env = game.drawEnv();
        auto full = makeCharaPiece(env, "player", {no, lookupCharaData(no).atb});
        buttonGroup_->insert(full);
        full->name = "unit" + std::to_string(index);
        // Half the 51-point token: its own scale already makes it 51 points.
        full->xScale *= 0.5;
        full->yScale *= 0.5;
        full->x = token->x;
        full->y = kDropY;
        full->addTapListener([this, no](const platform::TapEvent&) {
            if (last_) openCard(no, nullptr);  // after the reveal only
            return true;
        });
        const auto before = newUnits.size();
        std::erase(newUnits, no);
        if (newUnits.size() == before) {
            revealNext(k);
            return;
        }
        auto label = drawText(env, "New", 0, 0, 10, platform::Color{255, 0, 0, 255});
        label->name = "new_" + std::to_string(index);
        label->x = full->x;
        label->y = kDropY - 12;
        buttonGroup_->insert(label);
        visit().delay(300, [this, no, k] { openCard(no, [this, k] { revealNext(k); }); });
    });
}

void ModeResult::drawPrompt() {
    if (last_) return;
    last_ = true;
    const DrawEnv env = game.drawEnv();
    auto tapArea = bgGroup_->newRect(kCx, platform::kStageHeight / 2, platform::kStageWidth,
                                     platform::kStageHeight);
    tapArea->name = "resultTap";
    tapArea->setFillColor(0, 0, 0, 0);
    tapArea->addTapListener([this](const platform::TapEvent&) {
        if (mode != 5) return true;
        game.sound.play("sound/click.wav");
        const std::int64_t id = helper.is_object() ? numberIn(helper, "id") : 0;
        if (id == 0 || checkFriends(game.state, id))
            homeFunc();
        else
            mode = 6;
        return true;
    });
    placeImage(env, *buttonGroup_, "image/ui/ok.png", kCx, 450)->name = "resultOk";
}

void ModeResult::drawOffer() {
    allDelete(*buttonGroup_);
    const DrawEnv env = game.drawEnv();
    placeImage(env, *buttonGroup_, "image/result/helper.png", kCx, 150);
    auto row = buttonGroup_->newGroup();
    row->x = kCx;
    row->y = 210;
    setOtherPlayerList(game, *row, otherPlayerOf(helper), nullptr,
                       [this](const platform::TapEvent&, const OtherPlayer& p) {
                           const UnitEntry leader{static_cast<int>(p.leaderno),
                                                  static_cast<int>(p.leaderlv), std::nullopt};
                           const auto params = makeParams(game.platform.random(), "player",
                                                          std::vector<UnitEntry>{leader}, 1);
                           if (!params) return;
                           makeStatusWindow(*this, *params, popupGroup_, StatusMode::Result,
                                            [this] { allDelete(*popupGroup_); });
                       });
    auto q = drawText(env, "フレンド申請を行いますか？", 0, 0, 14);
    q->name = "offerText";
    q->x = kCx;
    q->y = 270;
    buttonGroup_->insert(q);
    auto yes = placeImage(env, *buttonGroup_, "image/ui/button_yes.png", 100, 330);
    yes->name = "offerYes";
    Push(game, yes, [this](const platform::TapEvent&) {
        friendSend(*this, std::to_string(numberIn(helper, "id")), nullptr,
                   visit().guard([this] { homeFunc(); }));
    });
    auto no = placeImage(env, *buttonGroup_, "image/ui/button_no.png", 220, 330);
    no->name = "offerNo";
    Push(game, no, [this](const platform::TapEvent&) { homeFunc(); });
}

void ModeResult::homeFunc() {
    if (area == 1 && stage == 1)
        gm.setView(views::mode_home);
    else
        gm.setView(views::mode_quest, Json{{"stageType", stageType}});
}

void ModeResult::final() {
    for (auto& r : rolling_) r.reset();
    lvText_.reset();
    expText_.reset();
    tokens_.clear();
    gauge_.reset();
    if (group_) allDelete(*group_);
    group_ = del(group_);
}

}  // namespace game
