// The party's moves: the group move, the drag and drop of one unit, the march onto the field,
// the hop of walking units, the cursor and the selection with its range display.

#include <algorithm>
#include <string>
#include <vector>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/chara_data.h"
#include "rules/skill_data.h"
#include "screens/battle/mode_game.h"

namespace game {
namespace {

platform::TweenParams moveTo(double x, double y, double ms) {
    platform::TweenParams tp;
    tp.props = {{"x", x}, {"y", y}};
    tp.time = ms;
    return tp;
}

}  // namespace

bool ModeGame::immobile(const BattleUnit& u) {
    const Abnormality* c = u.abnormalityOf("Confine");
    const Abnormality* s = u.abnormalityOf("Stranded");
    return (c && c->turn > 0) || (s && s->turn > 0);
}

void ModeGame::fadeInOut(const platform::ObjectPtr& obj, double inMs, double holdMs, double outMs,
                         std::map<std::string, double> out) {
    platform::TweenParams in;
    in.props = {{"alpha", 1}};
    in.time = inMs;
    in.onComplete = [this, w = std::weak_ptr<platform::DisplayObject>(obj), holdMs, outMs, out] {
        auto o = w.lock();
        if (!o || !o->exists()) return;
        platform::TweenParams leave;
        leave.props = out;
        leave.props["alpha"] = 0;
        leave.time = outMs;
        leave.delay = holdMs;
        leave.onComplete = [w] {
            if (auto gone = w.lock()) gone->removeSelf();
        };
        visit().to(o, leave);
    };
    visit().to(obj, in);
}

bool ModeGame::hasFrontLine(const BattleUnit& unit) const {
    return checkSkillOfChara(unit, SkillKey(std::string("frontLine")));
}

int ModeGame::frontRow(const BattleUnit& unit) const {
    return state().bottomLine - (hasFrontLine(unit) ? 8 : 4);
}

void ModeGame::setCursor(int col, int row) {
    if (ui().selectCursor) ui().selectCursor->removeSelf();
    ui().selectCursor = nullptr;
    if (col == 0 && row == 0) return;
    const MapCell* c = cell(col, row);
    if (!c || !layers().effectGroup) return;
    ui().selectCursor = makeSelectCursor(env());
    layers().effectGroup->insert(ui().selectCursor);
    ui().selectCursor->x = c->x;
    ui().selectCursor->y = c->y;
}

void ModeGame::setStep(const UnitPtr& unit) {
    if (!unit || !unit->img) return;
    stopStep(unit);
    const double h = ModeGame::immobile(*unit) ? 0 : 4.0 * static_cast<double>(rng().intIn(1, 5));
    const BattleUnit* key = unit.get();
    if (!screen_->restY.count(key)) screen_->restY[key] = unit->img->y;
    const double rest = screen_->restY[key];
    // The pending tween holds the next hop; the hop itself holds only a weak
    // handle, so a stepping cut short leaves nothing behind.
    auto hop = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = hop;
    *hop = [this, w = std::weak_ptr<BattleUnit>(unit), key, rest, h, self] {
        auto u = w.lock();
        if (!u || !u->exists() || !u->img || !screen_->hops.count(key)) return;
        platform::TweenParams up;
        up.props = {{"y", rest - h}};
        up.time = 150;
        up.easing = platform::Easing::OutExpo;
        up.onComplete = [this, w, key, rest, hop = self.lock()] {
            auto u2 = w.lock();
            if (!u2 || !u2->exists() || !screen_->hops.count(key)) return;
            platform::TweenParams down;
            down.props = {{"y", rest}};
            down.time = 150;
            down.onComplete = [hop] {
                if (hop && *hop) (*hop)();
            };
            screen_->hops[key] = visit().to(u2->img, down);
        };
        screen_->hops[key] = visit().to(u->img, up);
    };
    screen_->hops[key] = {};
    (*hop)();
}

void ModeGame::stopStep(const UnitPtr& unit) {
    if (!unit) return;
    const BattleUnit* key = unit.get();
    const auto it = screen_->hops.find(key);
    if (it == screen_->hops.end()) return;
    if (it->second) game.platform.tweens().cancel(it->second);
    screen_->hops.erase(it);
    if (unit->img && unit->exists()) {
        platform::TweenParams back;
        back.props = {{"y", screen_->restY.count(key) ? screen_->restY[key] : 0.0}};
        back.time = 100;
        visit().to(unit->img, back);
    }
}

void ModeGame::walkTo(const UnitPtr& unit, CellPos to, double ms) {
    const MapCell* target = cell(to);
    if (!target) return;
    unit->nextX = to.col;
    unit->nextY = to.row;
    setStep(unit);
    auto tp = moveTo(target->x, target->y, ms);
    tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(unit), to] {
        auto u = w.lock();
        if (!u || !u->exists()) return;
        if (MapCell* c = cell(to)) c->obj = u;
        u->nextX.reset();
        u->nextY.reset();
        stopStep(u);
    };
    visit().to(unit, tp);
}

void ModeGame::allMove(const std::string& direction) {
    if (state().phase != BattlePhase::stay || state().holding()) return;
    struct Plan {
        UnitPtr unit;
        CellPos from, to;
        bool fine = true;
    };
    std::vector<Plan> plans;
    UnitPtr blocked;
    const auto freeForParty = [&](int col, int row) {
        const MapCell* c = cell(col, row);
        return c && (!c->obj || c->obj->isParty());
    };
    for (const auto& [slot, unit] : state().playerData) {
        if (!unit || !unit->exists()) continue;
        Plan p{unit, cellOf(*unit), cellOf(*unit), unit->hp > 0};
        if (p.fine) {
            unit->toFront();
            CellPos want = p.from;
            if (direction == "front") want.row -= 1;
            if (direction == "left") want.col -= 1;
            if (direction == "right") want.col += 1;
            if (ModeGame::immobile(*unit) || direction == "foot" || want == p.from) {
                // stays
            } else if (want.row >= 1 && want.col >= 1 && want.col <= kGridColumns &&
                       freeForParty(want.col, want.row)) {
                p.to = want;
            } else {
                blocked = unit;
            }
        }
        plans.push_back(p);
    }
    const auto scrolls = [&] {
        if (direction != "front" || state().bottomLine <= 9) return false;
        for (const Plan& p : plans)
            if (p.fine && p.to.row >= state().bottomLine - 1) return false;
        return true;
    };
    if (direction == "front" && state().bottomLine > 9) {
        for (const Plan& p : plans) {
            if (p.fine && p.to.row >= state().bottomLine - 1) {
                blocked = p.unit;
                break;
            }
        }
    }
    bool frontHit = false;
    bool scroll = scrolls();
    for (bool changed = true; changed;) {
        changed = false;
        scroll = scrolls();
        if (!scroll) {
            for (Plan& p : plans) {
                if (!p.fine || p.to.row > state().bottomLine - (hasFrontLine(*p.unit) ? 9 : 5))
                    continue;
                if (p.to.row == p.from.row) continue;
                p.to.row = p.from.row;
                if (!hasFrontLine(*p.unit)) frontHit = true;
                changed = true;
            }
        }
        for (std::size_t i = 0; i < plans.size(); ++i) {
            for (std::size_t j = 0; j < plans.size(); ++j) {
                if (i == j || plans[i].to != plans[j].to || plans[i].to == plans[i].from) continue;
                plans[i].to = plans[i].from;
                changed = true;
            }
        }
    }
    bool made = direction == "foot";
    for (const Plan& p : plans) made = made || p.to != p.from;
    if (direction == "foot") scroll = false;

    const bool tutorial = state().area == 1 && state().stage == 1;
    const auto tutorialStep = [&] {
        if (!tutorial) return;
        if (state().bottomLine == 24) {
            story(6);
        } else if (state().bottomLine == 25) {
            story(5);
        } else if (state().bottomLine == 27) {
            story(4);
        } else if (direction == "front") {
            story(2);
        } else if (direction == "foot") {
            story(3);
        }
    };

    if (!made && direction == "front") {
        if (blocked && layers().effectGroup) {
            auto mark = setImage(env(), *layers().effectGroup, "image/ui/batsu.png");
            mark->xScale = mark->yScale = 0.5;
            mark->x = blocked->x;
            mark->y = blocked->y;
            mark->alpha = 0;
            fadeInOut(mark, 50, 100, 200, {});
        }
        if (frontHit && ui().frontLineGroup) {
            platform::TweenParams on;
            on.props = {{"alpha", 1}};
            on.time = 100;
            on.onComplete = [this] {
                if (!ui().frontLineGroup) return;
                platform::TweenParams off;
                off.props = {{"alpha", 0}};
                off.time = 100;
                visit().to(ui().frontLineGroup, off);
            };
            visit().to(ui().frontLineGroup, on);
        }
        items().checkGetItem(false);
        tutorialStep();
        return;
    }

    game.sound.play("sound/step.wav");
    if (scroll) {
        --state().bottomLine;
        laodObject(state().bottomLine - kWindowDepth);
        for (const auto& [slot, unit] : state().playerData)
            if (unit && unit->hp > 0) addSP(unit, 1);
    }
    if (layers().mapBaseGroup)
        visit().to(layers().mapBaseGroup, [&] {
            platform::TweenParams tp;
            tp.props = {{"y", mapScrollY(state().bottomLine)}};
            tp.time = 300;
            return tp;
        }());
    for (const Plan& p : plans) {
        if (!p.fine) continue;
        if (MapCell* c = cell(p.from); c && c->obj == p.unit) c->obj = nullptr;
    }
    for (const Plan& p : plans)
        if (p.fine) walkTo(p.unit, p.to, 300);
    if (state().bossSetFlag && state().bottomLine > 9) {
        bossEntry().bossInitFnc();
    } else {
        changeTurn(BattlePhase::enemyMove);
    }
    ++state().turn;
    tutorialStep();
}

void ModeGame::charaStartMove() {
    const DrawEnv e = env();
    const auto plate = [&](double x, double y, const char* picture, const std::string& text,
                           double size, double fit, std::optional<platform::Color> colour,
                           TextStyle style, double outX) {
        auto g = ui().popGroup->newGroup();
        g->x = x;
        g->y = y;
        g->alpha = 0;
        auto pic = setImage(e, *g, picture);
        pic->xScale = pic->yScale = 0.5;
        auto t = drawText(e, text, 0, 0, size, colour, style);
        g->insert(t);
        const double w = t->contentWidth();
        if (w > fit) t->xScale = t->yScale = fit / w;
        fadeInOut(g, 500, 1500, 500, {{"x", outX}});
    };
    plate(160, 230, "image/battle/areaName.png", areaLabel(), 14, 180, std::nullopt,
          TextStyle::Shadow, 0);
    plate(210, 255, "image/battle/stageName.png", stageLabel(), 10, 110, platform::Color{80, 0, 0},
          TextStyle::Plain, 370);

    for (const auto& [slot, unit] : state().playerData) {
        if (!unit) continue;
        const double wait = slot * 200 + 50 * static_cast<double>(rng().intIn(1, 4));
        visit().delay(wait, [this, w = std::weak_ptr<BattleUnit>(unit)] {
            auto u = w.lock();
            if (!u || !u->exists()) return;
            setStep(u);
            auto tp = moveTo(u->x, u->y - 3 * kGrid, 1000);
            tp.onComplete = [this, w] {
                if (auto u2 = w.lock()) stopStep(u2);
            };
            visit().to(u, tp);
        });
    }
    visit().delay(2400, [this] {
        std::vector<std::pair<UnitPtr, std::string>> words;
        for (const auto& [slot, unit] : state().playerData) {
            if (!unit) continue;
            const CharaRecord c = getCharaData(rng(), unit->no);
            if (!c.startWord || c.startWord->empty()) continue;
            const auto& list = *c.startWord;
            words.emplace_back(unit, list[static_cast<std::size_t>(
                                         rng().intIn(0, static_cast<long long>(list.size()) - 1))]);
        }
        if (!words.empty()) {
            const auto& [u, word] = words[static_cast<std::size_t>(
                rng().intIn(0, static_cast<long long>(words.size()) - 1))];
            wordViewFunc({word}, u, 1200, false, nullptr);
        }
        platform::TweenParams in;
        in.props = {{"alpha", 1}};
        in.time = 200;
        if (ui().screenGroup) visit().to(ui().screenGroup, in);
        changeTurn(BattlePhase::stay);
        suspendRecord().breaksFunc(nullptr);
        if (state().area == 1 && state().stage == 1) story(1);
    });
}

// --- selection and range display ---

bool ModeGame::attackOverlayShowing(const UnitPtr& unit) const {
    return unit && screen_->rangeUnit == unit && unit->rangeImage && screen_->rangePhase == 0;
}

void ModeGame::rangeImageView(const UnitPtr& unit) {
    if (screen_->rangeTimer) game.platform.timers().cancel(screen_->rangeTimer);
    screen_->rangeTimer = {};
    const auto overlays = [](const BattleUnit& u) {
        std::vector<std::shared_ptr<platform::Group>> list;
        for (const auto& o :
             {u.rangeImage, u.skillRangeImage[1], u.skillRangeImage[2], u.specialRangeImage})
            if (o) list.push_back(o);
        return list;
    };
    if (screen_->rangeUnit)
        for (const auto& o : overlays(*screen_->rangeUnit)) o->alpha = 0;
    screen_->rangeUnit = unit;
    screen_->rangePhase = 0;
    if (!unit) return;
    const auto list = overlays(*unit);
    if (list.empty()) return;
    list[0]->alpha = 1;
    screen_->rangePhase = unit->rangeImage ? 0 : 1;
    screen_->rangeTimer = visit().performWithDelay(
        500,
        [this, overlays, w = std::weak_ptr<BattleUnit>(unit)](const platform::TimerEvent&) {
            auto u = w.lock();
            if (!u || !u->exists() || screen_->rangeUnit != u) return;
            auto all = overlays(*u);
            std::size_t at = 0;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i]->alpha > 0) at = i;
            for (const auto& o : all) o->alpha = 0;
            at = (at + 1) % all.size();
            all[at]->alpha = 1;
            screen_->rangePhase = (all[at] == u->rangeImage) ? 0 : static_cast<int>(at) + 1;
        },
        0);
}

void ModeGame::setStatusViewEnemy(const UnitPtr& unit) {
    if (!unit || !unit->img || unit->img->hasTapListeners()) return;
    unit->img->addTapListener(
        [this, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
            auto u = w.lock();
            if (!u || screen_->tapArmed != u) return false;
            if (u->isParty()) {
                statusView(u);
            } else {
                statusViewEnemy(u);
            }
            return true;
        });
}

void ModeGame::statusViewEnemy(const UnitPtr& unit) {
    if (state().phase != BattlePhase::stay || !unit || unit->type != UnitType::enemy) return;
    const auto it = state().enemyChara.find(unit->dataNo);
    if (it == state().enemyChara.end()) return;
    state().phase = BattlePhase::pause;
    panels().makeStatusWindow(it->second, *ui().popGroup, "battle", [this] {
        ui().popGroup->removeAll();
        state().phase = BattlePhase::stay;
    });
}

void ModeGame::statusView(const UnitPtr& unit) {
    if (state().phase != BattlePhase::stay || !unit || state().touchChara != unit) return;
    const int slot = unit->index;
    if (slot < 1 || slot > 6 || !state().playerChara[slot]) return;
    state().phase = BattlePhase::pause;
    panels().makeStatusWindow(*state().playerChara[slot], *ui().popGroup,
                              slot == 6 ? "result" : "battle", [this] {
                                  ui().popGroup->removeAll();
                                  state().phase = BattlePhase::stay;
                              });
}

void ModeGame::armCardTap(const UnitPtr& unit) {
    setStatusViewEnemy(unit);
    screen_->tapArmed = nullptr;
    // Only a touch during the red attack range arms the card, and for 300 ms.
    if (!attackOverlayShowing(unit)) return;
    screen_->tapArmed = unit;
    visit().delay(300, [this, w = std::weak_ptr<BattleUnit>(unit)] {
        if (screen_->tapArmed == w.lock()) screen_->tapArmed = nullptr;
    });
}

void ModeGame::selectFoe(const UnitPtr& unit, double x, double y) {
    CellPos at = cellOf(*unit);
    if (unit->type == UnitType::enemy) {
        armCardTap(unit);
    } else {
        at = posXY(x, y);
    }
    rangeImageView(unit);
    state().selectObj = unit;
    unit->toFront();
    setCursor(at.col, at.row);
    setSpButton("del");
}

void ModeGame::pickUp(const UnitPtr& unit, double time) {
    const CellPos at = cellOf(*unit);
    MapCell* c = cell(at);
    if (!c || c->obj != unit || !unit->living()) return;
    state().touchCharaDefX = at.col;
    state().touchCharaDefY = at.row;
    c->obj = nullptr;
    state().touchChara = unit;
    layers().grabbingGroup->insert(unit);
    if (unit->img) {
        platform::TweenParams grow;
        grow.props = {{"xScale", 0.6}, {"yScale", 0.6}};
        grow.time = 50;
        visit().to(unit->img, grow);
    }
    armCardTap(unit);
    rangeImageView(unit);
    state().selectObj = unit;
    setCursor(at.col, at.row);
    if (ui().frontLineGroup) {
        platform::TweenParams in;
        in.props = {{"alpha", 1}};
        in.time = 100;
        visit().to(ui().frontLineGroup, in);
    }
    state().touchCharaBegan = time;
    const bool canFire =
        unit->special > 0 && unit->sp >= unit->spMax &&
        !(unit->abnormalityOf("Confine") && unit->abnormalityOf("Confine")->turn > 0) &&
        specials().specialFires(*unit);
    setSpButton(canFire ? "set" : "del");
}

// --- the screen's touches ---

void ModeGame::touch(const platform::TouchEvent& e) {
    if (!hasField() || !layers().mapBaseGroup) return;
    const double mx = e.x - layers().mapBaseGroup->x;
    const double my = e.y - layers().mapBaseGroup->y;
    if (e.phase == platform::TouchPhase::Began) {
        if (state().phase != BattlePhase::stay || state().holding() || state().touchMove) return;
        const CellPos raw = calcXY(mx, my);
        if (!gridCheck(raw.col, raw.row)) return;
        // A copy: the pick-up empties the cell that holds it.
        const UnitPtr there = cell(raw)->obj;
        if (there && there->isParty()) {
            pickUp(there, e.time);
        } else if (there && there->isFoe() && there->hp > 0) {
            selectFoe(there, mx, my);
        } else if (!there &&
                   !(raw.col == state().touchCharaDefX && raw.row == state().touchCharaDefY)) {
            if (state().selectObj) {
                rangeImageView(nullptr);
                setCursor(0, 0);
            }
            state().selectObj = nullptr;
            setSpButton("del");
        }
        return;
    }
    if (state().touchItem) {
        items().portionTouch(e, mx, my);
        return;
    }
    if (!state().touchChara || state().touchMove) return;
    if (e.phase == platform::TouchPhase::Moved) {
        if (state().touchChara->isParty() && ModeGame::immobile(*state().touchChara)) return;
        if (e.time - state().touchCharaBegan <= 100) return;
        dragTo(mx, my);
    } else if (e.phase == platform::TouchPhase::Ended) {
        drop();
    }
    // A cancelled touch drops nothing: the unit stays held.
}

void ModeGame::dragTo(double x, double y) {
    double cx = std::clamp(x, cellCentreX(1), cellCentreX(kGridColumns));
    double cy = std::min(y, (state().bottomLine - 1.5) * kGrid);
    if (state().touchChara->isParty()) {
        const double top = (hasFrontLine(*state().touchChara) ? state().bottomLine - 8.5
                                                              : state().bottomLine - 4.5) *
                           kGrid;
        cy = std::max(cy, top);
    }
    state().touchChara->x = cx;
    state().touchChara->y = cy;
}

void ModeGame::releaseAt(const UnitPtr& unit, CellPos at, double ms, std::function<void()> then) {
    const MapCell* target = cell(at);
    if (!target) return;
    if (unit->img) {
        platform::TweenParams shrink;
        shrink.props = {{"xScale", 0.5}, {"yScale", 0.5}};
        shrink.time = 50;
        visit().to(unit->img, shrink);
    }
    auto tp = moveTo(target->x, target->y, ms);
    tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(unit), at, then = std::move(then)] {
        auto u = w.lock();
        if (!u || !u->exists()) return;
        if (MapCell* c = cell(at)) c->obj = u;
        layers().charaGroup->insert(u);
        if (then) then();
    };
    visit().to(unit, tp);
}

void ModeGame::drop() {
    UnitPtr held = state().touchChara;
    state().touchMove = true;
    const CellPos home{state().touchCharaDefX, state().touchCharaDefY};
    const CellPos at = posXY(held->x, held->y);
    const auto release = [this] {
        state().touchChara = nullptr;
        state().touchMove = false;
    };
    MapCell* c = cell(at);
    const UnitPtr other = c ? c->obj : nullptr;
    if (at == home) {
        releaseAt(held, home, 50, release);
    } else if (!other) {
        releaseAt(held, at, 50, [this, release] {
            release();
            setSpButton("del");
        });
        changeTurn(BattlePhase::enemyMove, 60);
        ++state().turn;
    } else if (other->isParty() && other->hp > 0 && !ModeGame::immobile(*other) &&
               (home.row > state().bottomLine - 5 || hasFrontLine(*other))) {
        c->obj = nullptr;
        releaseAt(held, at, 50, nullptr);
        const MapCell* h = cell(home);
        auto tp = moveTo(h->x, h->y, 100);
        tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(other), home, release] {
            if (auto o = w.lock(); o && o->exists())
                if (MapCell* hc = cell(home)) hc->obj = o;
            release();
            setSpButton("del");
        };
        visit().to(other, tp);
        changeTurn(BattlePhase::enemyMove, 110);
        ++state().turn;
    } else {
        releaseAt(held, home, 50, release);
    }
    if (ui().frontLineGroup) {
        platform::TweenParams out;
        out.props = {{"alpha", 0}};
        out.time = 100;
        visit().to(ui().frontLineGroup, out);
    }
}

}  // namespace game
