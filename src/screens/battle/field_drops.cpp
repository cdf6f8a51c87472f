/*
 * Lays gold piles, portions and traps on the battle grid and settles what happens when units stand
 * on them or the player taps or drags them. An entry sits in a keyed list in the shared battle
 * state, and its cell is worked out from where its display object is at the moment. The pass,
 * checkGetItem, lets party units gather gold and then meet items, lets enemies meet items, and
 * ages the items last. A used entry is marked spent at once through its quantity or turn count,
 * while its picture fades and is removed on a timer. Tween and listener callbacks hold weak
 * references, so they do nothing for an entry that has gone.
 */
#include "screens/battle/battle_drawing.h"
#include "screens/battle/field_items.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/framereel.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/motions.h"
#include "core/widgets.h"
#include "rules/skill_data.h"
#include "screens/battle/battle_outcome.h"
#include "screens/battle/json_fields.h"
#include "screens/battle/mode_game.h"
#include "screens/battle/status_effects.h"

namespace game {
namespace {

using platform::Easing;
using platform::TouchPhase;
using ItemPtr = std::shared_ptr<FieldItem>;
using PilePtr = std::shared_ptr<GoldPile>;

// Milliseconds a dropped portion slides to its cell; dropPortion uses it for both the tween and
// the timer that ends the drop, so the two stay in step.
constexpr double kDropSlide = 50;

// A pointer alone is not enough, because an entry can still hold an object that was already taken
// off the display.
bool shown(const platform::ObjectPtr& obj) {
    return obj && obj->exists();
}

// Removes the object after ms; the removal does not wait on the object's own tweens.
void removeAfter(ModeGame& v, const platform::ObjectPtr& obj, double ms,
                 std::function<void()> then = nullptr) {
    // The timer holds the object weakly, so waiting does not keep it alive. The follow-up runs
    // even if the object went earlier, so getGold's clear check is not lost.
    v.visit().delay(ms, [w = platform::WeakObject(obj), then = std::move(then)] {
        if (auto o = w.lock(); o && o->exists()) o->removeSelf();
        if (then) then();
    });
}

// These are the kinds springTrap has a branch for. A kind added here alone would be removed from
// the field when stepped on, without any effect.
bool isTrap(const std::string& type) {
    return type == "SpiderSilk" || type == "Thorn" || type == "ParalysisTrap";
}

// A snapshot of the keys, so a loop may add or erase entries while it runs. Look each key up again
// before use, since an earlier step may have erased it.
template <class Map>
std::vector<int> keysOf(const Map& m) {
    std::vector<int> keys;
    keys.reserve(m.size());
    for (const auto& [k, value] : m) keys.push_back(k);
    return keys;
}

// --- gold ---

void makeDropGold(ModeGame& v, int col, int row, int qty) {
    const MapCell* c = v.cell(col, row);
    // Nothing is laid without a cell, a positive quantity and a layer to draw in, so a pile starts
    // with at least 1 gold.
    if (!c || qty <= 0 || !v.layers().itemGroup) return;
    auto img = setImage(v.game.drawEnv(), *v.layers().itemGroup, "image/item/gold.png");
    // Stretches the image to one cell: an image twice kGrid wide gets 0.5. An unknown width of 0
    // keeps scale 1 instead of dividing by zero.
    const double sx = img->naturalWidth() > 0 ? kGrid / img->naturalWidth() : 1;
    const double sy = img->naturalHeight() > 0 ? kGrid / img->naturalHeight() : 1;
    img->x = c->x;
    img->y = c->y;
    auto pile = std::make_shared<GoldPile>();
    pile->obj = img;
    pile->px = col;
    pile->py = row;
    pile->qty = qty;
    v.state().goldData[v.state().goldDataIndex++] = pile;
    img->xScale = sx / 2;
    img->yScale = sy / 2;
    img->alpha = 0;
    // The tap listener is added when the 300 ms fade-in ends. A pile collected by a unit before
    // that has left the list, so the weak pointer no longer locks and no listener is added. The
    // listener is weak too, as a shared pointer would make pile and object own each other.
    v.visit().to(img, tween({{"xScale", sx}, {"yScale", sy}, {"alpha", 1}}, 300, Easing::Linear,
                            [&v, w = std::weak_ptr<GoldPile>(pile)] {
                                auto p = w.lock();
                                if (!p || !shown(p->obj)) return;
                                p->obj->addTouchListener([&v, w](const platform::TouchEvent& e) {
                                    auto pp = w.lock();
                                    return pp ? v.items().getGold(pp, e.phase) : false;
                                });
                            }));
}

// Serves both the tap listener and collectGold, which passes Began itself. The result says whether
// the touch is consumed, so a pile that is already gone still swallows the tap. A tapped pile
// stays in the list until a later walk finds its object removed.
bool getGold(ModeGame& v, const PilePtr& pile, TouchPhase phase) {
    if (phase != TouchPhase::Began) return false;
    if (!pile || !shown(pile->obj)) return true;
    auto obj = pile->obj;
    // Collected once: a tap during its exit would run the clear test again.
    obj->clearListeners();
    const auto finish = [&v] { v.outcome().clearCheck(); };
    // A tapped pile that is still fading can arrive here again from collectGold when it lies at or
    // beyond the bottom line. It pays nothing more and is only removed.
    if (pile->qty <= 0) {
        removeAfter(v, obj, 50, finish);
        return true;
    }
    v.game.sound.play("sound/gold.wav");
    v.items().makeGetNumEff(pile->qty, obj->x, obj->y);
    v.controls().addGold(pile->qty);
    // Cleared after the number and the purse have read it. From here on a unit standing on the
    // fading pile does not collect it again.
    pile->qty = 0;
    if (v.layers().effectGroup) v.layers().effectGroup->insert(obj);
    v.visit().to(obj, tween({{"xScale", 1}, {"yScale", 1}, {"alpha", 0}}, 200));
    // Timed to the end of the fade; the clear check follows the removal, so it runs with the pile
    // already off the field.
    removeAfter(v, obj, 200, finish);
    return true;
}

// --- items ---

bool getPortion(ModeGame& v, const UnitPtr& unit, const ItemPtr& item) {
    if (!unit || !unit->living() || !item || item->turn == 0) return false;
    unit->toFront();
    // Healing stops at the maximum: 80 of 100 with power 50 gives 100, not 130.
    if (unit->hp < unit->maxhp) unit->hp = std::min(unit->hp + item->power, unit->maxhp);
    updateGauge(unit->hp, unit->maxhp, unit->hpGauge);
    item->power = 0;
    // Zero turns marks the portion spent, so it cannot be drunk or picked up again during the 200
    // ms its picture takes to fade.
    item->turn = 0;
    if (shown(item->obj)) {
        if (v.layers().effectGroup) v.layers().effectGroup->insert(item->obj);
        v.visit().to(item->obj, tween({{"xScale", 1}, {"yScale", 1}, {"alpha", 0}}, 200));
        removeAfter(v, item->obj, 200);
    }
    v.cues().healEffect(unit);
    return true;
}

// Builds an item from two nested objects: the group carries position, fade and touches, and the
// picture inside carries its own scale, so the picture can pulse without disturbing the group.
// onShown runs after the 300 ms entrance, and only if the item is still on the field. Returns null
// when there is no layer or no picture.
ItemPtr makeItemObj(ModeGame& v, const std::string& type, const ItemPicture& picture,
                    UnitType setType, double x, double y, int turn, double power,
                    const std::function<void(const ItemPtr&)>& onShown) {
    if (!v.layers().itemGroup || picture.img.empty()) return nullptr;
    const DrawEnv env = v.game.drawEnv();
    auto group = v.layers().itemGroup->newGroup();
    platform::ObjectPtr img;
    if (picture.img.size() == 1) {
        img = setImage(env, *group, picture.img.front());
    } else {
        auto anim = framereel::newAnim(env, picture.img);
        anim->fps = picture.fps;
        anim->loop = picture.loop;
        anim->maxFrame = picture.maxFrame;
        group->insert(anim);
        transSimpleAnimationFunc(v.game.platform.tweens(), anim);
        img = anim;
    }
    img->x = img->y = 0;
    auto item = std::make_shared<FieldItem>();
    item->obj = group;
    item->img = img;
    item->DxScale = picture.xScale;
    item->DyScale = picture.yScale;
    group->xScale = group->yScale = 0.5;
    group->x = x;
    group->y = y;
    const CellPos at = v.posXY(x, y);
    item->px = at.col;
    item->py = at.row;
    item->type = type;
    item->setType = setType;
    item->turn = turn;
    item->power = power;
    // Registered before the entrance ends, so a unit can already meet the item while it is fading
    // in.
    v.state().itemData[v.state().itemDataIndex++] = item;
    img->xScale = item->DxScale / 2;
    img->yScale = item->DyScale / 2;
    group->alpha = 0;
    v.visit().to(group, tween({{"alpha", 1}}, 300));
    v.visit().to(img, tween({{"xScale", item->DxScale}, {"yScale", item->DyScale}}, 300,
                            Easing::Linear, [w = std::weak_ptr<FieldItem>(item), onShown] {
                                auto it = w.lock();
                                if (it && shown(it->obj) && onShown) onShown(it);
                            }));
    return item;
}

// Remembers the starting cell, where dropPortion sends the portion back if it cannot stay where it
// is released. The recorded time starts the 100 ms that portionTouch waits before moving it.
void pickUpPortion(ModeGame& v, const ItemPtr& item, double time) {
    const CellPos at = v.posXY(item->obj->x, item->obj->y);
    v.state().touchCharaDefX = at.col;
    v.state().touchCharaDefY = at.row;
    v.state().touchItem = item;
    if (v.layers().grabbingGroup) v.layers().grabbingGroup->insert(item->obj);
    repeatMotionB(v.game.platform.tweens(), item->img, 300,
                  {{"xScale", item->DxScale * 1.5}, {"yScale", item->DyScale * 1.5}});
    v.state().touchCharaBegan = time;
}

void listenForPickUp(ModeGame& v, const ItemPtr& item) {
    item->obj->addTouchListener(
        [&v, w = std::weak_ptr<FieldItem>(item)](const platform::TouchEvent& e) {
            auto it = w.lock();
            if (!it || e.phase != TouchPhase::Began) return false;
            // A pick-up needs the stay phase, nothing already held, no drop still sliding and a
            // portion that is not spent. Otherwise the touch is left unconsumed.
            if (v.state().phase != BattlePhase::stay || v.state().holding() ||
                v.state().touchMove || it->turn == 0)
                return false;
            pickUpPortion(v, it, e.time);
            return true;
        });
}

// Maps a type to its picture. Only a portion gets an onShown step, so traps take no touch listener
// from here and cannot be dragged.
ItemPtr setItem(ModeGame& v, const std::string& type, UnitType setType, double x, double y,
                int turn, double power) {
    ItemPicture picture;
    std::function<void(const ItemPtr&)> onShown;
    if (type == "portion") {
        picture.img = {"image/item/portion.png"};
        onShown = [&v](const ItemPtr& it) { listenForPickUp(v, it); };
    } else if (type == "SpiderSilk") {
        picture.img = {"image/document/weapon/spider.png"};
    } else if (type == "Thorn") {
        picture.img = {"image/document/weapon/thorn.png"};
    } else if (type == "ParalysisTrap") {
        picture.img = {"image/document/weapon/82_1.png", "image/document/weapon/82_2.png"};
        picture.fps = 2;
        picture.loop = 0;
        picture.maxFrame = 2;
        // Multiplies with the group's own 0.5, so this trap settles at a quarter of its natural
        // size.
        picture.xScale = picture.yScale = 0.5;
    } else {
        return nullptr;
    }
    return makeItemObj(v, type, picture, setType, x, y, turn, power, onShown);
}

// Compares cells rather than points, so any point inside the cell will do. All matching entries go
// at once, without a fade, and traps of the other side stay.
void deleteTrap(ModeGame& v, const std::string& type, UnitType setType, double x, double y) {
    const CellPos at = v.posXY(x, y);
    for (auto it = v.state().itemData.begin(); it != v.state().itemData.end();) {
        const ItemPtr& item = it->second;
        if (item && shown(item->obj) && item->type == type && item->setType == setType &&
            v.posXY(item->obj->x, item->obj->y) == at) {
            item->obj->removeSelf();
            // Erasing invalidates the current iterator, so the loop carries on from the one erase
            // returns.
            it = v.state().itemData.erase(it);
        } else {
            ++it;
        }
    }
}

// --- the pass ---

bool standsOn(const ModeGame& v, const BattleUnit& unit, CellPos at) {
    const CellPos c = v.cellOf(unit);
    if (unit.type != UnitType::boss) return c == at;
    return (at.col == c.col || at.col == c.col + 1) && (at.row == c.row || at.row == c.row + 1);
}

// The meaning of power depends on the kind: a number of turns, cut to a whole number, for
// SpiderSilk and ParalysisTrap, but a share of maximum health for Thorn.
void springTrap(ModeGame& v, const UnitPtr& unit, const FieldItem& trap) {
    const int turns = static_cast<int>(trap.power);
    if (trap.type == "SpiderSilk") {
        v.states().setConfine(unit, turns, std::nullopt);
    } else if (trap.type == "ParalysisTrap") {
        v.states().setParalysis(unit, turns, std::nullopt);
    } else if (trap.type == "Thorn") {
        // A boss takes a quarter of the share: with 1000 maximum health and power 0.5 it is dealt
        // 125, where another unit is dealt 500.
        const double share = unit->type == UnitType::boss ? trap.power * 0.25 : trap.power;
        v.damageSendFunc(attackRecord(std::floor(unit->maxhp * share)), unit, "noavoid");
    }
}

// Walks the piles or items in key order: entries whose object is gone are dropped, the others
// get their cell refreshed and are handed on; what a step adds or drops meanwhile does not upset
// the walk.
template <class Map, class Fn>
void walkField(const ModeGame& v, Map& list, Fn fn) {
    for (const int key : keysOf(list)) {
        const auto found = list.find(key);
        if (found == list.end()) continue;
        // Copied, not referenced: the step may erase this key, and the copy keeps the entry alive
        // until the step returns.
        const auto entry = found->second;
        if (!entry || !shown(entry->obj)) {
            list.erase(found);
            continue;
        }
        const CellPos at = v.posXY(entry->obj->x, entry->obj->y);
        entry->px = at.col;
        entry->py = at.row;
        fn(key, entry, at);
    }
}

void itemCheck(ModeGame& v, const UnitPtr& unit) {
    walkField(v, v.state().itemData, [&](int key, const ItemPtr& item, CellPos at) {
        // The unit is tested again for each item, because a trap sprung earlier in the same walk
        // may have removed it.
        if (item->turn == 0 || !unit->exists() || !standsOn(v, *unit, at)) return;
        if (item->type == "portion") {
            // Enemies leave portions lying. A drunk one leaves the list now, while its picture
            // finishes fading on its own timer.
            if (unit->isParty() && getPortion(v, unit, item)) v.state().itemData.erase(key);
        } else if (isTrap(item->type)) {
            // A party unit springs traps laid by any side but the player's, other units only those
            // of the player. A trap whose side is none therefore acts on the party alone.
            const bool foreign = unit->isParty() ? item->setType != UnitType::player
                                                 : item->setType == UnitType::player;
            // A trap that does not act stays in place for the next unit.
            if (!foreign || checkSkillOfChara(*unit, "Floating")) return;
            // It acts once: gone before its effect, which may lay drops of its own.
            item->obj->removeSelf();
            v.state().itemData.erase(key);
            springTrap(v, unit, *item);
        }
    });
}

// Called for party units only. A pile is taken when the unit stands on its cell, or when it lies
// at or beyond the bottom line, wherever the unit stands.
void collectGold(ModeGame& v, const BattleUnit& unit) {
    const CellPos here = v.cellOf(unit);
    walkField(v, v.state().goldData, [&](int key, const PilePtr& pile, CellPos at) {
        if ((at == here && pile->qty > 0) || pile->py >= v.state().bottomLine) {
            // Erased before it is paid out, so the next party unit in the pass does not find it
            // again.
            v.state().goldData.erase(key);
            v.items().getGold(pile, TouchPhase::Began);
        }
    });
}

// An item with 2 turns drops to 1 in the first counted pass and to 0 in the second, when it starts
// to fade. At 0 it no longer acts, and a later walk drops the entry once its object is gone.
// Negative counts are skipped, so -1 lasts.
void ageItems(ModeGame& v) {
    for (const auto& [key, item] : v.state().itemData) {
        if (!item || !shown(item->obj) || item->turn <= 0) continue;
        if (--item->turn > 0) continue;
        v.visit().to(item->obj, tween({{"alpha", 0}}, 300));
        removeAfter(v, item->obj, 300);
    }
}

// Gold comes before items, so a unit that falls to a trap has already gathered its pile. Units are
// looked up again by key because the effects of earlier steps may change the lists.
void checkGetItem(ModeGame& v, bool countDown) {
    for (const int slot : keysOf(v.state().playerData)) {
        const auto found = v.state().playerData.find(slot);
        if (found == v.state().playerData.end() || !found->second) continue;
        const UnitPtr unit = found->second;
        collectGold(v, *unit);
        if (unit->exists()) itemCheck(v, unit);
    }
    for (const int index : keysOf(v.state().enemyData)) {
        const auto found = v.state().enemyData.find(index);
        if (found == v.state().enemyData.end() || !found->second) continue;
        const UnitPtr unit = found->second;
        if (unit->exists()) itemCheck(v, unit);
    }
    // Ageing comes last, so an item on its final turn can still act in this pass.
    if (countDown) ageItems(v);
}

// --- the floating gold number ---

void makeGetNumEff(ModeGame& v, std::optional<double> n, std::optional<double> x,
                   std::optional<double> y) {
    if (!n || !x || !y || *n == 0 || !v.layers().frontEffectGroup) return;
    const DrawEnv env = v.game.drawEnv();
    auto group = v.layers().frontEffectGroup->newGroup();
    const long long whole = static_cast<long long>(*n);
    const bool lost = *n < 0;
    NumStyle style;
    std::string text;
    if (lost) {
        text = std::to_string(whole);
        style.prefix = "-";
        style.spacing = 20;
        style.scale = 1;
    } else {
        text = "+" + std::to_string(whole);
        style.prefix = "+";
        const double a = *n;
        // Larger sums are drawn bigger and wider apart: 2500 gets spacing 24 and scale 1.2.
        style.spacing = a < 1000 ? 20 : a < 10000 ? 24 : a < 100000 ? 30 : 40;
        style.scale = a < 1000 ? 1 : a < 10000 ? 1.2 : a < 100000 ? 1.5 : 2;
    }
    drawNumOld(env, *group, text, 0, 0, NumAlign::Center, style);
    auto mark = setImage(env, *group, "image/battle/gold_mark.png");
    // Puts the mark half a space left of the centred text: "+250" has 4 characters at spacing 20,
    // so x is -40 - 10 = -50.
    mark->x = -(static_cast<double>(text.size()) * style.spacing / 2) - style.spacing / 2;
    mark->y = 0;
    group->x = *x;
    group->y = *y;
    auto& tweens = v.visit();
    if (lost) {
        group->xScale = group->yScale = 0.5;
        tweens.from(group,
                    tween({{"y", *y - 5}, {"xScale", 0.25}, {"yScale", 0.25}, {"alpha", 0}}, 200));
        platform::TweenParams out =
            tween({{"y", *y + 5}, {"xScale", 0.05}, {"yScale", 0.05}, {"alpha", 0}}, 200);
        // The loss appears over 200 ms, holds until 600 and fades until 800, which is when the
        // group is removed.
        out.delay = 600;
        tweens.to(group, out);
        removeAfter(v, group, 800);
        return;
    }
    group->xScale = group->yScale = 0.15;
    struct Step {
        std::map<std::string, double> props;
        double ms;
        Easing easing;
    };
    const std::vector<Step> hops = {
        {{{"xScale", 0.5}}, 100, Easing::Linear},
        {{{"y", *y - 15}, {"xScale", 0.15}, {"yScale", 0.75}}, 100, Easing::OutQuad},
        {{{"xScale", 0.15}, {"yScale", 0.15}}, 100, Easing::Linear},
        {{{"xScale", 0.75}, {"yScale", 0.75}}, 100, Easing::OutExpo},
        {{{"y", *y}, {"xScale", 0.5}, {"yScale", 0.5}}, 300, Easing::InQuad},
    };
    // Each hop is delayed by the sum of those before it, so they start at 0, 100, 200, 300 and 400
    // ms. The last ends at 700, and the number rests until its removal at 1100.
    double at = 0;
    for (const Step& s : hops) {
        platform::TweenParams tp = tween(s.props, s.ms, s.easing);
        tp.delay = at;
        tweens.to(group, tp);
        at += s.ms;
    }
    removeAfter(v, group, at + 400);
}

// --- a held portion ---

void dropPortion(ModeGame& v, const ItemPtr& item) {
    // Blocks new pick-ups and further drag events until release runs, so each way out of this
    // function has to reach release or portions would stay locked.
    v.state().touchMove = true;
    const auto release = [&v] {
        v.state().touchItem = nullptr;
        v.state().touchMove = false;
    };
    if (!shown(item->obj)) {
        release();
        return;
    }
    if (item->img) {
        v.game.platform.tweens().cancelAll(item->img.get());
        item->img->xScale = item->DxScale;
        item->img->yScale = item->DyScale;
    }
    const CellPos at = v.posXY(item->obj->x, item->obj->y);
    const MapCell* c = v.cell(at);
    const UnitPtr there = c ? c->obj : nullptr;
    // The portion stays on an empty cell or is drunk by a party unit there. This test does the
    // drinking itself, through getPortion, so it must run once per drop. An enemy, a block or a
    // point off the grid sends it back.
    const bool stays = c && (!there || (there->isParty() && getPortion(v, there, item)));
    if (stays && (!shown(item->obj) || item->turn == 0)) {
        release();  // drunk: it is on its way out
        return;
    }
    const CellPos to = stays ? at : CellPos{v.state().touchCharaDefX, v.state().touchCharaDefY};
    const MapCell* target = v.cell(to);
    if (!target) {
        release();
        return;
    }
    item->px = to.col;
    item->py = to.row;
    v.visit().to(item->obj, tween({{"x", target->x}, {"y", target->y}}, kDropSlide));
    // Ends the slide on the exact target and returns the portion from the grabbing layer to the
    // item layer. The release runs even if the portion vanished meanwhile.
    v.visit().delay(kDropSlide, [&v, w = std::weak_ptr<FieldItem>(item), tx = target->x,
                                 ty = target->y, release] {
        if (auto it = w.lock(); it && shown(it->obj)) {
            it->obj->x = tx;
            it->obj->y = ty;
            if (v.layers().itemGroup) v.layers().itemGroup->insert(it->obj);
        }
        release();
    });
}

void portionTouch(ModeGame& v, const platform::TouchEvent& e, double mapX, double mapY) {
    const ItemPtr item = v.state().touchItem;
    if (!item || v.state().touchMove) return;
    if (e.phase == TouchPhase::Moved) {
        if (e.time - v.state().touchCharaBegan <= 100 || !shown(item->obj)) return;
        // The portion is kept between the centres of the first and last columns and above the
        // bottom line: with bottomLine 10, y goes no further than 8.5 cells. Where it may finally
        // rest is decided in dropPortion.
        item->obj->x = std::clamp(mapX, cellCentreX(1), cellCentreX(kGridColumns));
        item->obj->y = std::min(mapY, (v.state().bottomLine - 1.5) * kGrid);
    } else if (e.phase == TouchPhase::Ended) {
        dropPortion(v, item);
    }
    // A cancelled touch drops nothing.
}

// Goes through the same calls as drops made in play, so their checks apply here too. Input that is
// not an object lays nothing.
void layStartField(ModeGame& v, const platform::Json& field) {
    if (!field.is_object()) return;
    for (const auto& g : field.value("gold", platform::Json::array()))
        v.items().makeDropGold(fieldInt(g, "col"), fieldInt(g, "row"), fieldInt(g, "qty"));
    for (const auto& i : field.value("items", platform::Json::array())) {
        const MapCell* c = v.cell(fieldInt(i, "col"), fieldInt(i, "row"));
        if (!c) continue;
        const double power = i.is_object() && i.contains("power") && i["power"].is_number()
                                 ? i["power"].get<double>()
                                 : 0;
        // An entry without a turn count gets -1 and so never ages; without a numeric power it gets
        // 0.
        v.items().setItem(fieldText(i, "type"), itemSide(fieldText(i, "setType")), c->x, c->y,
                          fieldInt(i, "turn", -1), power);
    }
}

// Forwards to the functions above with the screen it was given, which has to outlive it. The
// game:: prefix is needed because the plain name would find the member itself.
class FieldDrops final : public FieldItems {
  public:
    explicit FieldDrops(ModeGame& screen) : v_(screen) {}

    void checkGetItem(bool countDown) override { game::checkGetItem(v_, countDown); }
    void makeDropGold(int col, int row, int qty) override { game::makeDropGold(v_, col, row, qty); }
    bool getGold(const PilePtr& pile, TouchPhase phase) override {
        return game::getGold(v_, pile, phase);
    }
    ItemPtr setItem(const std::string& type, UnitType setType, double x, double y, int turn,
                    double power) override {
        return game::setItem(v_, type, setType, x, y, turn, power);
    }
    void deleteTrap(const std::string& type, UnitType setType, double x, double y) override {
        game::deleteTrap(v_, type, setType, x, y);
    }
    void makeGetNumEff(std::optional<double> n, std::optional<double> x,
                       std::optional<double> y) override {
        game::makeGetNumEff(v_, n, x, y);
    }
    void portionTouch(const platform::TouchEvent& e, double mapX, double mapY) override {
        game::portionTouch(v_, e, mapX, mapY);
    }
    void layStartField(const platform::Json& field) override { game::layStartField(v_, field); }

  private:
    ModeGame& v_;
};

}  // namespace

std::unique_ptr<FieldItems> makeFieldItems(ModeGame& screen) {
    return std::make_unique<FieldDrops>(screen);
}

}  // namespace game
