/*
 * Moves the party, either all units in one direction or a single unit by dragging, and shows the
 * selection, range and status displays that touches call up. A move is planned against the grid
 * and then played as tweens: a unit leaves its old cell at once and takes the new one when its
 * tween ends. Moves that count raise the turn and hand over to the enemies or to the boss's entry.
 * The phase and touchMove in the battle state keep new touches out meanwhile. enter has to come
 * first, because the methods use visit_ unchecked.
 */
#include "screens/battle/party_movement.h"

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

std::unique_ptr<PartyMovement> makePartyMovement(ModeGame& screen) {
    return std::make_unique<PartyMovement>(screen);
}

void PartyMovement::enter() {
    visit_.emplace();
}

// The range timer's callback reads visit_, so it is cancelled before the visit is dropped. A call
// without a visit, or a second one, does nothing.
void PartyMovement::leave() {
    if (visit_ && visit_->rangeTimer) v_.game.platform.timers().cancel(visit_->rangeTimer);
    visit_.reset();
}

// An effect holds the unit only while it has turns left: a Confine entry with turn 0 no longer
// counts.
bool PartyMovement::immobile(const BattleUnit& u) {
    const Abnormality* c = u.abnormalityOf("Confine");
    const Abnormality* s = u.abnormalityOf("Stranded");
    return (c && c->turn > 0) || (s && s->turn > 0);
}

// Fades the object in, holds it, fades it out and then removes it, so the caller need not keep it.
// out adds end values to the fade-out, such as an x to slide to; an alpha in it is overwritten
// with 0.
void PartyMovement::fadeInOut(const platform::ObjectPtr& obj, double inMs, double holdMs,
                              double outMs, std::map<std::string, double> out) {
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
        v_.visit().to(o, leave);
    };
    v_.visit().to(obj, in);
}

bool PartyMovement::hasFrontLine(const BattleUnit& unit) const {
    return checkSkillOfChara(unit, SkillKey(std::string("frontLine")));
}

// The foremost row the unit may stand on. With bottomLine 24 that is row 20, or row 16 for a unit
// with the front line skill.
int PartyMovement::frontRow(const BattleUnit& unit) const {
    return v_.state().bottomLine - (hasFrontLine(unit) ? 8 : 4);
}

// Column 0, row 0 stands for no cell and just removes the cursor. The old cursor goes first in
// every case, so there is one at most.
void PartyMovement::setCursor(int col, int row) {
    if (v_.ui().selectCursor) v_.ui().selectCursor->removeSelf();
    v_.ui().selectCursor = nullptr;
    if (col == 0 && row == 0) return;
    const MapCell* c = v_.cell(col, row);
    if (!c || !v_.layers().effectGroup) return;
    v_.ui().selectCursor = makeSelectCursor(v_.game.drawEnv());
    v_.layers().effectGroup->insert(v_.ui().selectCursor);
    v_.ui().selectCursor->x = c->x;
    v_.ui().selectCursor->y = c->y;
}

// Makes the picture hop until stopStep is called: a tween up starts a tween down, which starts the
// next hop. Only the picture moves, so the unit itself can be walked to a cell at the same time.
void PartyMovement::setStep(const UnitPtr& unit) {
    if (!unit || !unit->img) return;
    stopStep(unit);
    // The height is 4 to 20 in steps of 4, drawn anew for each call. An immobile unit gets 0 and
    // steps on the spot.
    const double h = immobile(*unit) ? 0 : 4.0 * static_cast<double>(v_.rng().intIn(1, 5));
    const BattleUnit* key = unit.get();
    // The resting y is recorded once and then kept. Read again in the middle of a hop, it would be
    // the raised position, and the picture would creep upwards with each new stepping.
    if (!visit_->restY.count(key)) visit_->restY[key] = unit->img->y;
    const double rest = visit_->restY[key];
    // The pending tween holds the next hop; the hop itself holds only a weak
    // handle, so a stepping cut short leaves nothing behind.
    auto hop = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = hop;
    *hop = [this, w = std::weak_ptr<BattleUnit>(unit), key, rest, h, self] {
        auto u = w.lock();
        // The entry in hops is the sign that the stepping goes on; stopStep erases it, and the
        // chain ends here or in the next callback.
        if (!u || !u->exists() || !u->img || !visit_->hops.count(key)) return;
        platform::TweenParams up;
        up.props = {{"y", rest - h}};
        up.time = 150;
        up.easing = platform::Easing::OutExpo;
        up.onComplete = [this, w, key, rest, hop = self.lock()] {
            auto u2 = w.lock();
            if (!u2 || !u2->exists() || !visit_->hops.count(key)) return;
            platform::TweenParams down;
            down.props = {{"y", rest}};
            down.time = 150;
            down.onComplete = [hop] {
                if (hop && *hop) (*hop)();
            };
            visit_->hops[key] = v_.visit().to(u2->img, down);
        };
        visit_->hops[key] = v_.visit().to(u->img, up);
    };
    // The empty entry has to exist before the first hop, which would otherwise take itself for
    // stopped.
    visit_->hops[key] = {};
    (*hop)();
}

void PartyMovement::stopStep(const UnitPtr& unit) {
    if (!unit) return;
    const BattleUnit* key = unit.get();
    const auto it = visit_->hops.find(key);
    if (it == visit_->hops.end()) return;
    // The handle is still empty when no tween has been started, so there may be nothing to cancel.
    if (it->second) v_.game.platform.tweens().cancel(it->second);
    visit_->hops.erase(it);
    if (unit->img && unit->exists()) {
        platform::TweenParams back;
        back.props = {{"y", visit_->restY.count(key) ? visit_->restY[key] : 0.0}};
        back.time = 100;
        v_.visit().to(unit->img, back);
    }
}

// Until the tween ends the target cell does not hold the unit; nextX and nextY say where it is
// heading. A unit that stays is also sent here, with its own cell as the target, and so takes that
// cell again. A target off the grid is ignored.
void PartyMovement::walkTo(const UnitPtr& unit, CellPos to, double ms) {
    const MapCell* target = v_.cell(to);
    if (!target) return;
    unit->nextX = to.col;
    unit->nextY = to.row;
    setStep(unit);
    auto tp = moveTo(target->x, target->y, ms);
    tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(unit), to] {
        auto u = w.lock();
        if (!u || !u->exists()) return;
        if (MapCell* c = v_.cell(to)) c->obj = u;
        u->nextX.reset();
        u->nextY.reset();
        stopStep(u);
    };
    v_.visit().to(unit, tp);
}

// Plans a step for every unit, takes back the steps that cannot be made, and only then changes the
// grid. It runs only in the stay phase and with nothing held. "foot" spends a turn without moving.
void PartyMovement::allMove(const std::string& direction) {
    if (v_.state().phase != BattlePhase::stay || v_.state().holding()) return;
    // fine is false for a unit without hp. Its plan stays in the list with to equal to from, so
    // that others cannot step onto its cell.
    struct Plan {
        UnitPtr unit;
        CellPos from, to;
        bool fine = true;
    };
    std::vector<Plan> plans;
    UnitPtr blocked;
    // A cell held by a party unit counts as free, since that unit may be moving off in the same
    // step. If it stays, the collision loop below sends the follower back.
    const auto freeForParty = [&](int col, int row) {
        const MapCell* c = v_.cell(col, row);
        return c && (!c->obj || c->obj->isParty());
    };
    for (const auto& [slot, unit] : v_.state().playerData) {
        if (!unit || !unit->exists()) continue;
        Plan p{unit, v_.cellOf(*unit), v_.cellOf(*unit), unit->hp > 0};
        if (p.fine) {
            unit->toFront();
            CellPos want = p.from;
            if (direction == "front") want.row -= 1;
            if (direction == "left") want.col -= 1;
            if (direction == "right") want.col += 1;
            if (immobile(*unit) || direction == "foot" || want == p.from) {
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
    // The map scrolls on a front move when bottomLine is above 9 and no living unit would be left
    // on the last rows. With bottomLine 24, one unit ending on row 23 stops the scroll; with all
    // on row 22 or above it goes ahead.
    const auto scrolls = [&] {
        if (direction != "front" || v_.state().bottomLine <= 9) return false;
        for (const Plan& p : plans)
            if (p.fine && p.to.row >= v_.state().bottomLine - 1) return false;
        return true;
    };
    // The unit that holds up the scroll becomes the one marked with the cross.
    if (direction == "front" && v_.state().bottomLine > 9) {
        for (const Plan& p : plans) {
            if (p.fine && p.to.row >= v_.state().bottomLine - 1) {
                blocked = p.unit;
                break;
            }
        }
    }
    bool frontHit = false;
    bool scroll = scrolls();
    // Repeats until a pass takes nothing back, because one withdrawn step can fill the cell
    // another unit wanted or stop the scroll. It ends, since steps are only taken back and a unit
    // already at its start is skipped.
    for (bool changed = true; changed;) {
        changed = false;
        scroll = scrolls();
        if (!scroll) {
            for (Plan& p : plans) {
                // Without a scroll nobody may pass the front row. With bottomLine 24, a step from
                // row 20 to 19 is withdrawn, or from 16 to 15 for a unit with the front line
                // skill. Sideways steps keep their row and pass.
                if (!p.fine || p.to.row > v_.state().bottomLine - (hasFrontLine(*p.unit) ? 9 : 5))
                    continue;
                if (p.to.row == p.from.row) continue;
                p.to.row = p.from.row;
                if (!hasFrontLine(*p.unit)) frontHit = true;
                changed = true;
            }
        }
        for (std::size_t i = 0; i < plans.size(); ++i) {
            for (std::size_t j = 0; j < plans.size(); ++j) {
                // Of two plans for one cell, the one that moves goes back. With units in columns 2
                // and 3 and a block in column 1, a move left leaves the first in place, and the
                // second, heading for column 2, returns to 3.
                if (i == j || plans[i].to != plans[j].to || plans[i].to == plans[i].from) continue;
                plans[i].to = plans[i].from;
                changed = true;
            }
        }
    }
    bool made = direction == "foot";
    for (const Plan& p : plans) made = made || p.to != p.from;
    if (direction == "foot") scroll = false;

    const bool tutorial = v_.state().area == 1 && v_.state().stage == 1;
    // The bottom line is tested before the direction, so at 24, 25 and 27 the scene does not
    // depend on what was pressed. After a move the function sees the line already lowered by the
    // scroll.
    const auto tutorialStep = [&] {
        if (!tutorial) return;
        if (v_.state().bottomLine == 24) {
            v_.stageLoading().story(6);
        } else if (v_.state().bottomLine == 25) {
            v_.stageLoading().story(5);
        } else if (v_.state().bottomLine == 27) {
            v_.stageLoading().story(4);
        } else if (direction == "front") {
            v_.stageLoading().story(2);
        } else if (direction == "foot") {
            v_.stageLoading().story(3);
        }
    };

    // A front move that nobody can make ends here: it shows what is in the way and costs no turn.
    // A sideways one goes on below and spends the turn even when all units stay.
    if (!made && direction == "front") {
        if (blocked && v_.layers().effectGroup) {
            auto mark = setImage(v_.game.drawEnv(), *v_.layers().effectGroup, "image/ui/batsu.png");
            mark->xScale = mark->yScale = 0.5;
            mark->x = blocked->x;
            mark->y = blocked->y;
            mark->alpha = 0;
            fadeInOut(mark, 50, 100, 200, {});
        }
        if (frontHit && v_.ui().frontLineGroup) {
            platform::TweenParams on;
            on.props = {{"alpha", 1}};
            on.time = 100;
            on.onComplete = [this] {
                if (!v_.ui().frontLineGroup) return;
                platform::TweenParams off;
                off.props = {{"alpha", 0}};
                off.time = 100;
                v_.visit().to(v_.ui().frontLineGroup, off);
            };
            v_.visit().to(v_.ui().frontLineGroup, on);
        }
        v_.items().checkGetItem(false);
        tutorialStep();
        return;
    }

    v_.game.sound.play("sound/step.wav");
    // bottomLine goes down before the load, so the row asked for is the one that has just come
    // into view. Each row scrolled gives the living units 1 SP.
    if (scroll) {
        --v_.state().bottomLine;
        v_.map().laodObject(v_.state().bottomLine - kWindowDepth);
        for (const auto& [slot, unit] : v_.state().playerData)
            if (unit && unit->hp > 0) v_.deaths().addSP(unit, 1);
    }
    // Takes 300 ms like the walks below, so the map and the units move together.
    if (v_.layers().mapBaseGroup)
        v_.visit().to(v_.layers().mapBaseGroup, [&] {
            platform::TweenParams tp;
            tp.props = {{"y", mapScrollY(v_.state().bottomLine)}};
            tp.time = 300;
            return tp;
        }());
    // Living units let go of their cells in a pass of their own, before any walk starts. The
    // comparison with p.unit leaves a cell alone that holds something else, and units without hp
    // keep theirs.
    for (const Plan& p : plans) {
        if (!p.fine) continue;
        if (MapCell* c = v_.cell(p.from); c && c->obj == p.unit) c->obj = nullptr;
    }
    for (const Plan& p : plans)
        if (p.fine) walkTo(p.unit, p.to, 300);
    // A boss that has been placed gets its entry instead of the enemies' move, as long as
    // bottomLine is above 9. The turn counts in both cases.
    if (v_.state().bossSetFlag && v_.state().bottomLine > 9) {
        v_.bossEntry().bossInitFnc();
    } else {
        v_.turns().changeTurn(BattlePhase::enemyMove);
    }
    ++v_.state().turn;
    tutorialStep();
}

// Opens the battle: the name plates fade through, the party walks up from below the map, and after
// 2400 ms the phase becomes stay and the player can act.
void PartyMovement::charaStartMove() {
    const DrawEnv e = v_.game.drawEnv();
    const auto plate = [&](double x, double y, const char* picture, const std::string& text,
                           double size, double fit, std::optional<platform::Color> colour,
                           TextStyle style, double outX) {
        auto g = v_.ui().popGroup->newGroup();
        g->x = x;
        g->y = y;
        g->alpha = 0;
        auto pic = setImage(e, *g, picture);
        pic->xScale = pic->yScale = 0.5;
        auto t = drawText(e, text, 0, 0, size, colour, style);
        g->insert(t);
        const double w = t->contentWidth();
        // A text wider than fit is scaled down evenly: 240 wide with a fit of 180 gives 0.75.
        if (w > fit) t->xScale = t->yScale = fit / w;
        fadeInOut(g, 500, 1500, 500, {{"x", outX}});
    };
    plate(160, 230, "image/battle/areaName.png", v_.controls().areaLabel(), 14, 180, std::nullopt,
          TextStyle::Shadow, 0);
    plate(210, 255, "image/battle/stageName.png", v_.controls().stageLabel(), 10, 110,
          platform::Color{80, 0, 0}, TextStyle::Plain, 370);

    for (const auto& [slot, unit] : v_.state().playerData) {
        if (!unit) continue;
        // The units set off one after another, each with 50 to 200 ms of chance. Slot 6 starts
        // after 1400 ms at the latest and walks for 1000, so all have arrived by the 2400 ms
        // below.
        const double wait = slot * 200 + 50 * static_cast<double>(v_.rng().intIn(1, 4));
        v_.visit().delay(wait, [this, w = std::weak_ptr<BattleUnit>(unit)] {
            auto u = w.lock();
            if (!u || !u->exists()) return;
            setStep(u);
            // startCharaSetting put the unit one cell below the last row and booked its cell at
            // bottomLine - 2. With 30 rows and bottomLine 30, three cells up lead from row 31 to
            // row 28, which is that cell.
            auto tp = moveTo(u->x, u->y - 3 * kGrid, 1000);
            tp.onComplete = [this, w] {
                if (auto u2 = w.lock()) stopStep(u2);
            };
            v_.visit().to(u, tp);
        });
    }
    v_.visit().delay(2400, [this] {
        // Units with a start word each draw one of theirs, then a single one of these is shown.
        // The bounds of intIn are both included, hence the size less one.
        std::vector<std::pair<UnitPtr, std::string>> words;
        for (const auto& [slot, unit] : v_.state().playerData) {
            if (!unit) continue;
            const CharaRecord c = getCharaData(v_.rng(), unit->no);
            if (!c.startWord || c.startWord->empty()) continue;
            const auto& list = *c.startWord;
            words.emplace_back(unit, list[static_cast<std::size_t>(v_.rng().intIn(
                                         0, static_cast<long long>(list.size()) - 1))]);
        }
        if (!words.empty()) {
            const auto& [u, word] = words[static_cast<std::size_t>(
                v_.rng().intIn(0, static_cast<long long>(words.size()) - 1))];
            v_.damage().wordViewFunc({word}, u, 1200, false, nullptr);
        }
        platform::TweenParams in;
        in.props = {{"alpha", 1}};
        in.time = 200;
        if (v_.ui().screenGroup) v_.visit().to(v_.ui().screenGroup, in);
        v_.turns().changeTurn(BattlePhase::stay);
        v_.suspendRecord().breaksFunc(nullptr);
        if (v_.state().area == 1 && v_.state().stage == 1) v_.stageLoading().story(1);
    });
}

// --- selection and range display ---

bool PartyMovement::attackOverlayShowing(const UnitPtr& unit) const {
    // The test for rangeImage is needed because rangePhase is also 0 for a unit that has no
    // overlays at all.
    return unit && visit_->rangeUnit == unit && unit->rangeImage && visit_->rangePhase == 0;
}

// Shows the unit's overlays in turn, changing every 500 ms. The old timer and the old unit's
// overlays are cleared first, so a null unit simply ends the display.
void PartyMovement::rangeImageView(const UnitPtr& unit) {
    if (visit_->rangeTimer) v_.game.platform.timers().cancel(visit_->rangeTimer);
    visit_->rangeTimer = {};
    const auto overlays = [](const BattleUnit& u) {
        std::vector<std::shared_ptr<platform::Group>> list;
        // The order of the cycle: attack, skill 1, skill 2, special, with missing ones left out.
        for (const auto& o :
             {u.rangeImage, u.skillRangeImage[1], u.skillRangeImage[2], u.specialRangeImage})
            if (o) list.push_back(o);
        return list;
    };
    if (visit_->rangeUnit)
        for (const auto& o : overlays(*visit_->rangeUnit)) o->alpha = 0;
    visit_->rangeUnit = unit;
    visit_->rangePhase = 0;
    if (!unit) return;
    const auto list = overlays(*unit);
    if (list.empty()) return;
    list[0]->alpha = 1;
    visit_->rangePhase = unit->rangeImage ? 0 : 1;
    visit_->rangeTimer = v_.visit().performWithDelay(
        500,
        [this, overlays, w = std::weak_ptr<BattleUnit>(unit)](const platform::TimerEvent&) {
            auto u = w.lock();
            // A callback that comes after the selection has moved to another unit changes nothing.
            if (!u || !u->exists() || visit_->rangeUnit != u) return;
            auto all = overlays(*u);
            // Finds the overlay that is lit and lights the next, wrapping at the end: with three
            // overlays, 0, 1, 2 and then 0 again.
            std::size_t at = 0;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i]->alpha > 0) at = i;
            for (const auto& o : all) o->alpha = 0;
            at = (at + 1) % all.size();
            all[at]->alpha = 1;
            visit_->rangePhase = (all[at] == u->rangeImage) ? 0 : static_cast<int>(at) + 1;
        },
        0);
}

// Serves party units as well as enemies. The listener is added once and stays, and a tap opens the
// card only while this unit is armed by armCardTap.
void PartyMovement::setStatusViewEnemy(const UnitPtr& unit) {
    if (!unit || !unit->img || unit->img->hasTapListeners()) return;
    unit->img->addTapListener(
        [this, w = std::weak_ptr<BattleUnit>(unit)](const platform::TapEvent&) {
            auto u = w.lock();
            if (!u || visit_->tapArmed != u) return false;
            if (u->isParty()) {
                statusView(u);
            } else {
                statusViewEnemy(u);
            }
            return true;
        });
}

// The phase is pause while the window is open, which shuts out touches and moves. The closing
// callback must set stay again, or the battle would stand still.
void PartyMovement::statusViewEnemy(const UnitPtr& unit) {
    if (v_.state().phase != BattlePhase::stay || !unit || unit->type != UnitType::enemy) return;
    const auto it = v_.state().enemyChara.find(unit->dataNo);
    if (it == v_.state().enemyChara.end()) return;
    v_.state().phase = BattlePhase::pause;
    v_.panels().makeStatusWindow(it->second, *v_.ui().popGroup, "battle", [this] {
        v_.ui().popGroup->removeAll();
        v_.state().phase = BattlePhase::stay;
    });
}

// Opens only for the unit held at the moment. Slot 6, the helper, gets the \"result\" form of the
// window.
void PartyMovement::statusView(const UnitPtr& unit) {
    if (v_.state().phase != BattlePhase::stay || !unit || v_.state().touchChara != unit) return;
    const int slot = unit->index;
    if (slot < 1 || slot > 6 || !v_.state().playerChara[slot]) return;
    v_.state().phase = BattlePhase::pause;
    v_.panels().makeStatusWindow(*v_.state().playerChara[slot], *v_.ui().popGroup,
                                 slot == 6 ? "result" : "battle", [this] {
                                     v_.ui().popGroup->removeAll();
                                     v_.state().phase = BattlePhase::stay;
                                 });
}

// Must run before rangeImageView, which makes the attack range show. The first touch thus only
// displays the range, and a second one while it is lit arms the card.
void PartyMovement::armCardTap(const UnitPtr& unit) {
    setStatusViewEnemy(unit);
    visit_->tapArmed = nullptr;
    // Only a touch during the red attack range arms the card, and for 300 ms.
    if (!attackOverlayShowing(unit)) return;
    visit_->tapArmed = unit;
    v_.visit().delay(300, [this, w = std::weak_ptr<BattleUnit>(unit)] {
        // Disarms only if the same unit is still armed, so a touch on another unit in the meantime
        // keeps its own 300 ms.
        if (visit_->tapArmed == w.lock()) visit_->tapArmed = nullptr;
    });
}

void PartyMovement::selectFoe(const UnitPtr& unit, double x, double y) {
    CellPos at = v_.cellOf(*unit);
    if (unit->type == UnitType::enemy) {
        armCardTap(unit);
    } else {
        // A boss spans four cells, so for anything but a plain enemy the cursor goes to the cell
        // touched.
        at = v_.posXY(x, y);
    }
    rangeImageView(unit);
    v_.state().selectObj = unit;
    unit->toFront();
    setCursor(at.col, at.row);
    v_.controls().setSpButton("del");
}

// Takes a living unit off its cell and into the layer of the held unit. Its home cell is kept in
// touchCharaDefX and touchCharaDefY, which drop needs to bring it back. A unit its cell does not
// hold, such as one still walking, is refused.
void PartyMovement::pickUp(const UnitPtr& unit, double time) {
    const CellPos at = v_.cellOf(*unit);
    MapCell* c = v_.cell(at);
    if (!c || c->obj != unit || !unit->living()) return;
    v_.state().touchCharaDefX = at.col;
    v_.state().touchCharaDefY = at.row;
    c->obj = nullptr;
    v_.state().touchChara = unit;
    v_.layers().grabbingGroup->insert(unit);
    if (unit->img) {
        platform::TweenParams grow;
        grow.props = {{"xScale", 0.6}, {"yScale", 0.6}};
        grow.time = 50;
        v_.visit().to(unit->img, grow);
    }
    armCardTap(unit);
    rangeImageView(unit);
    v_.state().selectObj = unit;
    setCursor(at.col, at.row);
    if (v_.ui().frontLineGroup) {
        platform::TweenParams in;
        in.props = {{"alpha", 1}};
        in.time = 100;
        v_.visit().to(v_.ui().frontLineGroup, in);
    }
    v_.state().touchCharaBegan = time;
    // The special needs a full gauge. Confine blocks it, while Stranded only stops the unit from
    // moving.
    const bool canFire =
        unit->special > 0 && unit->sp >= unit->spMax &&
        !(unit->abnormalityOf("Confine") && unit->abnormalityOf("Confine")->turn > 0) &&
        v_.specials().specialFires(*unit);
    v_.controls().setSpButton(canFire ? "set" : "del");
}

// --- the screen's touches ---

void PartyMovement::touch(const platform::TouchEvent& e) {
    if (!v_.hasField() || !v_.layers().mapBaseGroup) return;
    // Turns screen positions into map positions by taking off the map's scroll: a touch at y 200
    // with the map at y -600 is at 800 on the map.
    const double mx = e.x - v_.layers().mapBaseGroup->x;
    const double my = e.y - v_.layers().mapBaseGroup->y;
    if (e.phase == platform::TouchPhase::Began) {
        if (v_.state().phase != BattlePhase::stay || v_.state().holding() || v_.state().touchMove)
            return;
        const CellPos raw = v_.calcXY(mx, my);
        if (!v_.gridCheck(raw.col, raw.row)) return;
        // A copy: the pick-up empties the cell that holds it.
        const UnitPtr there = v_.cell(raw)->obj;
        if (there && there->isParty()) {
            pickUp(there, e.time);
        } else if (there && there->isFoe() && there->hp > 0) {
            selectFoe(there, mx, my);
        } else if (!there && !(raw.col == v_.state().touchCharaDefX &&
                               raw.row == v_.state().touchCharaDefY)) {
            // An empty cell clears the selection. The home cell of the last unit picked up is left
            // out above, so touching it keeps the selection.
            if (v_.state().selectObj) {
                rangeImageView(nullptr);
                setCursor(0, 0);
            }
            v_.state().selectObj = nullptr;
            v_.controls().setSpButton("del");
        }
        return;
    }
    // An item being dragged takes all further events before the unit is looked at.
    if (v_.state().touchItem) {
        v_.items().portionTouch(e, mx, my);
        return;
    }
    if (!v_.state().touchChara || v_.state().touchMove) return;
    if (e.phase == platform::TouchPhase::Moved) {
        if (v_.state().touchChara->isParty() && immobile(*v_.state().touchChara)) return;
        // The first 100 ms do not drag, so a short tap leaves the unit on its cell and drop sends
        // it home without a turn.
        if (e.time - v_.state().touchCharaBegan <= 100) return;
        dragTo(mx, my);
    } else if (e.phase == platform::TouchPhase::Ended) {
        drop();
    }
    // A cancelled touch drops nothing: the unit stays held.
}

void PartyMovement::dragTo(double x, double y) {
    double cx = std::clamp(x, cellCentreX(1), cellCentreX(kGridColumns));
    double cy = std::min(y, (v_.state().bottomLine - 1.5) * kGrid);
    if (v_.state().touchChara->isParty()) {
        const double top = (hasFrontLine(*v_.state().touchChara) ? v_.state().bottomLine - 8.5
                                                                 : v_.state().bottomLine - 4.5) *
                           kGrid;
        cy = std::max(cy, top);
    }
    v_.state().touchChara->x = cx;
    v_.state().touchChara->y = cy;
}

// Glides the unit to the cell, then books it there, returns it to the character layer and calls
// then. at must be on the grid: otherwise nothing happens and then is not called.
void PartyMovement::releaseAt(const UnitPtr& unit, CellPos at, double ms,
                              std::function<void()> then) {
    const MapCell* target = v_.cell(at);
    if (!target) return;
    if (unit->img) {
        platform::TweenParams shrink;
        shrink.props = {{"xScale", 0.5}, {"yScale", 0.5}};
        shrink.time = 50;
        v_.visit().to(unit->img, shrink);
    }
    auto tp = moveTo(target->x, target->y, ms);
    tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(unit), at, then = std::move(then)] {
        auto u = w.lock();
        if (!u || !u->exists()) return;
        if (MapCell* c = v_.cell(at)) c->obj = u;
        v_.layers().charaGroup->insert(u);
        if (then) then();
    };
    v_.visit().to(unit, tp);
}

// Ends a drag in one of three ways: onto an empty cell, in exchange with a party unit, or back
// home, which costs no turn. touchMove is set first and cleared by release after the glide, so no
// touch can pick up a unit halfway.
void PartyMovement::drop() {
    UnitPtr held = v_.state().touchChara;
    v_.state().touchMove = true;
    const CellPos home{v_.state().touchCharaDefX, v_.state().touchCharaDefY};
    const CellPos at = v_.posXY(held->x, held->y);
    const auto release = [this] {
        v_.state().touchChara = nullptr;
        v_.state().touchMove = false;
    };
    MapCell* c = v_.cell(at);
    const UnitPtr other = c ? c->obj : nullptr;
    if (at == home) {
        releaseAt(held, home, 50, release);
    } else if (!other) {
        releaseAt(held, at, 50, [this, release] {
            release();
            v_.controls().setSpButton("del");
        });
        v_.turns().changeTurn(BattlePhase::enemyMove, 60);
        ++v_.state().turn;
    } else if (other->isParty() && other->hp > 0 && !immobile(*other) &&
               (home.row > v_.state().bottomLine - 5 || hasFrontLine(*other))) {
        // The other unit must be able to stand on the held unit's home cell. With bottomLine 24, a
        // home on row 20 suits any unit, but one on row 18 only a unit with the front line skill.
        c->obj = nullptr;
        releaseAt(held, at, 50, nullptr);
        const MapCell* h = v_.cell(home);
        // The other unit's glide is the longer one, 100 ms against 50, so release hangs on it and
        // both units are on their cells when touches are let in again.
        auto tp = moveTo(h->x, h->y, 100);
        tp.onComplete = [this, w = std::weak_ptr<BattleUnit>(other), home, release] {
            if (auto o = w.lock(); o && o->exists())
                if (MapCell* hc = v_.cell(home)) hc->obj = o;
            release();
            v_.controls().setSpButton("del");
        };
        v_.visit().to(other, tp);
        v_.turns().changeTurn(BattlePhase::enemyMove, 110);
        ++v_.state().turn;
    } else {
        // A foe, a block, or a party unit that is down, immobile or out of reach of the home cell
        // sends the held unit back.
        releaseAt(held, home, 50, release);
    }
    if (v_.ui().frontLineGroup) {
        platform::TweenParams out;
        out.props = {{"alpha", 0}};
        out.time = 100;
        v_.visit().to(v_.ui().frontLineGroup, out);
    }
}

}  // namespace game
