// Every loss of hp: evasion, the attribute relation, the spread, the skill hooks, the gauge
// points, the number, and the kill with its last words, drops and counters.

#include <array>
#include <cmath>
#include <memory>
#include <string>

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

constexpr double kLastWordsMs = 700;
constexpr double kLastWordsFadeMs = 300;
constexpr double kBossBreakMs = 1000;

bool carriesStates(const BattleUnit& u) {
    return u.striker != BattleUnit::Striker::AttackOnly;
}

bool active(const BattleUnit& u, std::string_view state) {
    const Abnormality* a = u.abnormalityOf(state);
    return a && a->turn > 0;
}

// The victim's relation to the strike's attribute: "WEAK", "STRONG" or none.
std::string attributeKind(int strike, int victim) {
    switch (strike) {
        case 1:
            return victim == 3 ? "WEAK" : victim == 2 ? "STRONG" : "";
        case 2:
            return victim == 1 ? "WEAK" : victim == 3 ? "STRONG" : "";
        case 3:
            return victim == 2 ? "WEAK" : victim == 1 ? "STRONG" : "";
        case 4:
            return victim == 5 ? "WEAK" : "";
        case 5:
            return victim == 4 ? "WEAK" : "";
        default:
            return "";
    }
}

void removeLater(platform::TweenParams& tp, const platform::ObjectPtr& obj) {
    tp.onComplete = [w = platform::WeakObject(obj)] {
        if (auto o = w.lock()) o->removeSelf();
    };
}

}  // namespace

struct ModeGame::Strike {
    UnitPtr victim;
    UnitPtr attacker;
    CellPos cell;
    int killGold = 50;
};

void ModeGame::eachHook(const char* trigger, const UnitPtr& unit,
                        const std::function<void(const std::string&, int)>& fn) {
    if (!unit) return;
    const SkillData kinds = getSkillData(trigger);
    const std::array<std::optional<int>, 4> slots = skillSlotsOf(*unit).inOrder();
    skillAdjFunc(kinds, *unit, [&](int slot, const std::string& kind) {
        const auto& no = slots[static_cast<std::size_t>(slot - 1)];
        if (no) fn(kind, *no);
    });
}

void ModeGame::damageSendFunc(const UnitPtr& attacker, const UnitPtr& target,
                              std::string_view strikeMode) {
    if (!attacker) return;
    damageFunc(target, attacker, std::ceil(attacker->attack), attacker->atb, strikeMode);
}

void ModeGame::damageFunc(const UnitPtr& victim, const UnitPtr& attacker, double power, int atb,
                          std::string_view strikeMode) {
    if (!victim || !victim->exists() || victim->hp <= 0 || victim->move) return;
    if (!attacker) {
        platform::logWarn("battle: a strike without an attacker is ignored");
        return;
    }
    const bool block = victim->type == "block";
    const bool noavoid = strikeMode == "noavoid";
    double damage = std::ceil(power);

    if (!block && !noavoid && !checkSkillOfChara(*attacker, "Hitting") &&
        !active(*victim, "Confine") && !active(*victim, "Stranded")) {
        bool evaded = false;
        eachHook("HitAvoid", victim, [&](const std::string& kind, int no) {
            if (skillHitFunc(*this, attacker, victim, kind, no)) evaded = true;
        });
        if (evaded) {
            addSP(victim, 1);
            return;
        }
    }

    Strike s{victim, attacker, cellOf(*victim), 50};
    std::string kind;
    bool critical = false;
    if (carriesStates(*attacker)) {
        if (active(*attacker, "AttackSupport"))
            damage += attacker->abnormalityOf("AttackSupport")->plus;
        if (!block) {
            kind = attributeKind(atb, victim->atb);
            if (kind == "WEAK") damage = std::ceil(damage * 2);
            if (kind == "STRONG") damage = std::ceil(damage * 0.33);
            const long long r = draw(90, 110);
            damage = std::ceil(damage * (static_cast<double>(r) / 100));
            eachHook("HitFrontAttacker", attacker, [&](const std::string& k, int no) {
                const DamageCalc c = damageCalcFunc(*this, k, attacker, victim, damage, no, atb);
                damage = c.damage;
                critical = critical || c.critical;
            });
            eachHook("HitFrontVictim", victim, [&](const std::string& k, int no) {
                damage = damageCalcFunc(*this, k, attacker, victim, damage, no, atb).damage;
            });
            if (attacker->striker == BattleUnit::Striker::Unit) {
                eachHook("HitAfterAttacker", attacker, [&](const std::string& k, int no) {
                    damagedFunc(*this, k, attacker, victim, damage, no);
                });
                eachHook("HitAfterVictim", victim, [&](const std::string& k, int no) {
                    damagedFunc(*this, k, attacker, victim, damage, no);
                });
                damage = ReceiveFunc(*this, "Scapegoat", attacker, victim, damage);
            }
        }
    }

    if (block) {
        damage = noavoid && checkSkillOfChara(*attacker, "BlockBreak") ? victim->hp : 1;
    } else {
        addSP(victim, 2);
    }
    addSP(attacker, 1);
    victim->hp -= damage;
    numEffFunc(victim, damage, kind, critical);
    if (victim->hp <= 0) {
        killed(s);
    } else {
        hurt(s);
    }
}

void ModeGame::hurt(const Strike& s) {
    BattleUnit& v = *s.victim;
    game.sound.play("sound/damage.wav");
    const bool block = v.type == "block";
    if (carriesStates(*s.attacker) && !block) {
        eachHook("Hit", s.attacker, [&](const std::string& kind, int no) {
            skillHitFunc(*this, s.attacker, s.victim, kind, no);
        });
    }
    std::weak_ptr<BattleUnit> weak = s.victim;
    if (block) {
        if (v.img) v.img->setFillColor(255, 255, 100, 150);
        after(100, [weak] {
            if (auto u = weak.lock(); u && u->exists() && u->img)
                u->img->setFillColor(255, 255, 255, 255);
        });
        return;
    }
    if (v.white) {
        v.white->isVisible = true;
        after(100, [weak] {
            if (auto u = weak.lock(); u && u->exists() && u->white) u->white->isVisible = false;
        });
    }
    smokePuff(v);
    screenShake();
    if (v.hpGauge.fill) updateGauge(v.hp, v.maxhp, v.hpGauge);
}

void ModeGame::killed(const Strike& st) {
    Strike s = st;
    BattleUnit& v = *s.victim;
    game.sound.play("sound/break.wav");
    v.hp = 0;
    if (v.hpGauge.fill) updateGauge(v.hp, v.maxhp, v.hpGauge);
    addSP(s.attacker, 3);
    smokePuff(v);
    const bool block = v.type == "block";
    if (!block) {
        screenShake();
        if (checkSkillOfChara(v, "Sacrifice"))
            ReceiveFunc(*this, "Sacrifice", s.attacker, s.victim, std::nullopt);
        eachHook("HitBreak", s.attacker, [&](const std::string& kind, int no) {
            breakFunc(*this, kind, s.attacker, s.victim, no);
        });
        if (checkSkillOfChara(*s.attacker, "GoldPlus")) s.killGold = 75;
        const CharaRecord chara = lookupCharaData(v.no);
        if (chara.deadWord && !chara.deadWord->empty()) {
            // The removal waits on the clock, not on the plate, which may go first.
            wordViewFunc({*chara.deadWord}, s.victim, kLastWordsMs, true, nullptr);
            after(kLastWordsMs + kLastWordsFadeMs, [this, s] { removal(s); });
            return;
        }
    }
    removal(s);
}

void ModeGame::removal(const Strike& s) {
    if (!s.victim->exists()) return;
    const std::string& type = s.victim->type;
    if (type == "player") {
        removeParty(s);
    } else if (type == "enemy") {
        removeEnemy(s);
    } else if (type == "block") {
        removeBlock(s);
    } else if (type == "boss") {
        removeBoss(s);
    }
}

void ModeGame::endStates(BattleUnit& unit) {
    for (Abnormality& a : unit.abnormality) a = {};
    if (!unit.abtGroup) return;
    for (const platform::ObjectPtr& icon : unit.abtGroup->children()) {
        platform::TweenParams out;
        out.props = {{"alpha", 0}};
        out.time = 500;
        removeLater(out, icon);
        visit().to(icon, out);
    }
}

void ModeGame::removeParty(const Strike& s) {
    shards(s.cell);
    endStates(*s.victim);
    ++deadCount;
    playerDeadFunc(s.victim);
    for (const auto& [slot, unit] : playerData)
        if (unit && unit->living()) addSP(unit, 3);
}

void ModeGame::removeEnemy(const Strike& s) {
    BattleUnit& v = *s.victim;
    --enemyQty;
    ++enemyBuster;
    if (questtype != "battle") {
        const long long portion = checkSkillOfChara(*s.attacker, "PortionPlus") ? 10 : 1;
        if (draw(1, 50) <= portion) {
            setItem("portion", "player", v.x, v.y, -1, 2000);
        } else {
            makeDropGold(s.cell.col, s.cell.row, s.killGold);
        }
        const auto chance = dropPar.find(v.dataNo);
        const auto dropped = getUnit.size();
        if (chance != dropPar.end() && dropped < 10) {
            const long long roll = dropped < 5 ? draw(1, 100) : draw(1, 200);
            if (roll <= chance->second) {
                getUnit.push_back(v.no);
                unitDrop(v);
            }
        }
    }
    pointaDelete(v.id());
    enemyKillList[enemyKillListIndex++] = KillEntry{s.cell.col, s.cell.row, v.dataNo};
    const auto it = enemyData.find(v.index);
    if (it != enemyData.end() && it->second == s.victim) enemyData.erase(it);
    v.removeSelf();
    shards(s.cell);
    if (questtype == "battle") {
        for (const auto& [i, unit] : enemyData)
            if (unit && unit->type == "enemy" && unit->living()) addSP(unit, 3);
    }
    if (area == 1 && stage == 1 && enemyQty == 0) story(7);
}

void ModeGame::removeBlock(const Strike& s) {
    BattleUnit& v = *s.victim;
    pointaDelete(v.id());
    const auto it = blockData.find(v.index);
    if (it != blockData.end() && it->second == s.victim) blockData.erase(it);
    if (questtype != "battle" && draw(1, 10LL * (getPiece + 1)) == 1) {
        ++getPiece;
        pieceFound(s.cell);
    }
    v.removeSelf();
}

void ModeGame::removeBoss(const Strike& s) {
    const UnitPtr boss = s.victim;
    pointaDelete(boss->id());
    if (boss->hpGauge.fill) boss->hpGauge.fill->isVisible = false;
    if (boss->hpGauge.base) boss->hpGauge.base->isVisible = false;
    for (int col = 1; col <= kGridColumns; ++col) {
        for (int row = 1; row <= rows(); ++row) {
            MapCell* c = cell(col, row);
            if (c->obj && c->obj->hp == 0) c->obj = nullptr;
        }
    }
    const auto it = enemyData.find(boss->index);
    if (it != enemyData.end() && it->second == boss) enemyData.erase(it);
    --enemyQty;
    ++enemyBuster;
    phase = "bossbrake";
    boss->toFront();
    platform::TweenParams rise;
    rise.props = {{"y", boss->y - 50}};
    rise.time = kBossBreakMs;
    visit().to(boss, rise);
    platform::TweenParams swell;
    swell.props = {{"xScale", boss->xScale * 3}, {"yScale", boss->yScale * 3}};
    swell.time = kBossBreakMs;
    swell.easing = platform::Easing::ContinuousLoop;
    visit().to(boss, swell);
    if (boss->img) {
        platform::TweenParams spin;
        spin.props = {{"rotation", boss->img->rotation + 720}};
        spin.time = kBossBreakMs;
        visit().to(boss->img, spin);
    }
    const CellPos at = s.cell;
    const int pile = s.killGold;
    after(kBossBreakMs, [this, boss, at, pile] {
        bossShards(*boss);
        boss->removeSelf();
        if (questtype != "raid") {
            const std::array<CellPos, 6> piles{
                CellPos{at.col, at.row},     CellPos{at.col + 1, at.row - 1},
                CellPos{at.col, at.row - 1}, CellPos{at.col + 1, at.row},
                CellPos{at.col - 1, at.row}, CellPos{at.col + 2, at.row}};
            for (const CellPos& p : piles)
                if (cell(p)) makeDropGold(p.col, p.row, pile);
            checkGetItem(false);
        }
        clearCheck();
    });
}

// --- numbers and words ---

void ModeGame::numEffFunc(const UnitPtr& unit, double n, const std::string& kind, bool critical) {
    if (!unit || !effectGroup) return;
    platform::Color colour{255, 255, 255, 255};
    if (n < 0) {
        colour = {70, 255, 95, 255};
    } else if (kind == "WEAK") {
        colour = {255, 170, 50, 255};
    } else if (kind == "STRONG") {
        colour = {170, 135, 255, 255};
    }
    auto group = effectGroup->newGroup();
    NumStyle style;
    style.prefix = "damage_";
    style.spacing = critical ? 39 : 26;
    style.scale = critical ? 1.5 : 1;
    style.rgba = colour;
    drawNumOld(env(), *group, std::abs(n), 0, 0, NumAlign::Center, style);
    const double y = unit->y - static_cast<double>(rng().intIn(5, 40));
    group->x = unit->x;
    group->y = y + 20;
    group->xScale = group->yScale = 0.5;
    group->alpha = 0;
    const double drift = unit->type == "enemy" ? 10 : -10;
    platform::TweenParams in;
    in.props = {{"y", y}, {"alpha", 1}};
    in.time = 200;
    in.onComplete = [this, w = std::weak_ptr<platform::Group>(group), drift] {
        auto g = w.lock();
        if (!g || !g->exists()) return;
        platform::TweenParams out;
        out.props = {{"x", g->x + drift}, {"alpha", 0}};
        out.time = 300;
        out.delay = 400;
        out.easing = platform::Easing::InExpo;
        removeLater(out, g);
        visit().to(g, out);
    };
    visit().to(group, in);
}

void ModeGame::wordViewFunc(const std::vector<std::string>& words, const UnitPtr& unit,
                            double holdMs, bool lockUnit, std::function<void()> onDone) {
    if (!unit || words.empty() || !wordGroup) {
        if (onDone) onDone();
        return;
    }
    const std::string& text = words.size() == 1
                                  ? words.front()
                                  : words[static_cast<std::size_t>(
                                        rng().intIn(0, static_cast<long long>(words.size()) - 1))];
    const double mapY = mapBaseGroup ? mapBaseGroup->y : 0;
    auto plate = wordGroup->newGroup();
    auto label =
        drawText(env(), text, 0, 0, 12, platform::Color{255, 255, 255, 255}, TextStyle::Full);
    auto base = setImage(env(), *plate, "image/battle/word_base.png");
    base->setSize(label->contentWidth() + 20, label->contentHeight() + 5);
    base->alpha = 0.75;
    plate->insert(label);
    double x = unit->x;
    double y = unit->y + mapY + 15 + static_cast<double>(rng().intIn(-25, 25));
    const double halfW = base->contentWidth() / 2;
    const double halfH = base->contentHeight() / 2;
    if (x + halfW >= 315) {
        x = 315 - halfW;
    } else if (x - halfW <= 5) {
        x = 5 + halfW;
    }
    if (y + halfH >= 430) {
        y = 430 - halfH;
    } else if (y - halfH <= 30) {
        y = 30 + halfH;
    }
    if (lockUnit) unit->move = true;
    plate->x = unit->x;
    plate->y = unit->y + mapY;
    plate->xScale = plate->yScale = 0.5;
    plate->alpha = 0;
    platform::TweenParams grow;
    grow.props = {{"x", x}, {"y", y}, {"xScale", 1}, {"yScale", 1}, {"alpha", 1}};
    grow.time = 200;
    visit().to(plate, grow);
    platform::TweenParams fade;
    fade.props = {{"alpha", 0}};
    fade.time = kLastWordsFadeMs;
    fade.delay = holdMs;
    removeLater(fade, plate);
    visit().to(plate, fade);
    // The flag and the caller's step hang on the clock: a plate removed early must not leave
    // the unit marked moving.
    std::weak_ptr<BattleUnit> weak = unit;
    after(holdMs + kLastWordsFadeMs, [weak, lockUnit, onDone = std::move(onDone)] {
        if (auto u = weak.lock(); u && lockUnit) u->move = false;
        if (onDone) onDone();
    });
}

// --- presentations ---

void ModeGame::smokePuff(const BattleUnit& victim) {
    if (!effectGroup) return;
    auto smoke = setImage(env(), *effectGroup, "image/battle/smoke.png");
    const double w = victim.img ? victim.img->contentWidth() : kGrid;
    const double h = victim.img ? victim.img->contentHeight() : kGrid;
    smoke->setSize(w, h);
    smoke->x = victim.x;
    smoke->y = victim.y;
    smoke->alpha = 0.8;
    platform::TweenParams tp;
    tp.props = {{"xScale", 1.5}, {"yScale", 1.5}, {"alpha", 0}};
    tp.time = 600;
    removeLater(tp, smoke);
    visit().to(smoke, tp);
}

void ModeGame::screenShake() {
    if (!mapBaseGroup) return;
    if (shake_) game.platform.tweens().cancel(shake_);
    const double restY = mapScrollY(bottomLine);
    mapBaseGroup->x = 0;
    mapBaseGroup->y = restY;
    platform::TweenParams out;
    out.props = {{"x", 3}, {"y", restY + 3}};
    out.time = 50;
    out.onComplete = [this, restY] {
        if (!mapBaseGroup) return;
        platform::TweenParams back;
        back.props = {{"x", 0}, {"y", restY}};
        back.time = 50;
        shake_ = visit().to(mapBaseGroup, back);
    };
    shake_ = visit().to(mapBaseGroup, out);
}

namespace {
constexpr std::array<int, 4> kShardImages{2, 3, 1, 4};
constexpr std::array<platform::Point, 4> kShardOffsets{
    platform::Point{-12.75, -12.75}, platform::Point{12.75, -12.75}, platform::Point{-12.75, 12.75},
    platform::Point{12.75, 12.75}};
}  // namespace

void ModeGame::shards(CellPos at) {
    const MapCell* c = cell(at);
    if (!c || !effectGroup) return;
    for (std::size_t i = 0; i < kShardImages.size(); ++i) {
        auto shard =
            setImage(env(), *effectGroup,
                     "image/battle/piece_break_" + std::to_string(kShardImages[i]) + ".png");
        shard->xScale = shard->yScale = 0.5;
        shard->x = c->x;
        shard->y = c->y;
        shard->toBack();
        platform::TweenParams move;
        move.props = {{"x", c->x + kShardOffsets[i].x / 2}, {"y", c->y + kShardOffsets[i].y / 2}};
        move.time = 300;
        move.easing = platform::Easing::OutQuad;
        move.onComplete = [this, w = platform::WeakObject(shard)] {
            auto o = w.lock();
            if (!o || !o->exists()) return;
            platform::TweenParams fade;
            fade.props = {{"alpha", 0}};
            fade.time = 200;
            removeLater(fade, o);
            visit().to(o, fade);
        };
        visit().to(shard, move);
    }
}

void ModeGame::bossShards(const BattleUnit& boss) {
    if (!effectGroup) return;
    for (std::size_t i = 0; i < kShardImages.size(); ++i) {
        auto shard =
            setImage(env(), *effectGroup,
                     "image/battle/piece_break_" + std::to_string(kShardImages[i]) + ".png");
        shard->x = boss.x + kShardOffsets[i].x;
        shard->y = boss.y + kShardOffsets[i].y;
        shard->toBack();
        platform::TweenParams move;
        move.props = {{"x", shard->x + 2 * kShardOffsets[i].x},
                      {"y", shard->y + 2 * kShardOffsets[i].y}};
        move.time = 300;
        move.easing = platform::Easing::OutQuad;
        removeLater(move, shard);
        visit().to(shard, move);
    }
}

void ModeGame::unitDrop(const BattleUnit& enemy) {
    if (!screenGroup) return;
    const CharaRecord chara = lookupCharaData(enemy.no);
    auto piece = makeDropPiece(env(), chara.atb, chara.rare);
    screenGroup->insert(piece);
    const double x = enemy.x;
    const double y = enemy.y + (mapBaseGroup ? mapBaseGroup->y : 0);
    piece->x = x;
    piece->y = y;
    piece->xScale = piece->yScale = 0.5;
    piece->alpha = 0;
    platform::TweenParams show;
    show.props = {{"alpha", 1}, {"rotation", 720}};
    show.time = 500;
    visit().to(piece, show);
    // The hop, one leg after the other; each goes on only while the piece is there.
    struct Leg {
        double dy;
        double ms;
        platform::Easing easing;
    };
    static constexpr std::array<Leg, 5> legs{
        Leg{-30, 250, platform::Easing::OutQuad}, Leg{30, 250, platform::Easing::OutQuad},
        Leg{-5, 100, platform::Easing::Linear}, Leg{5, 100, platform::Easing::Linear},
        Leg{0, 250, platform::Easing::Linear}};
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    *step = [this, w = platform::WeakObject(piece), y,
             weakStep = std::weak_ptr(step)](std::size_t i) {
        auto o = w.lock();
        if (!o || !o->exists()) return;
        platform::TweenParams tp;
        if (i == legs.size()) {
            tp.props = {{"x", 40}, {"xScale", 0.15}, {"yScale", 0.15}};
            tp.time = 500;
            visit().to(o, tp);
            platform::TweenParams fly;
            fly.props = {{"y", 20}};
            fly.time = 500;
            fly.easing = platform::Easing::InCirc;
            removeLater(fly, o);
            visit().to(o, fly);
            return;
        }
        double at = y;
        for (std::size_t k = 0; k <= i; ++k) at += legs[k].dy;
        tp.props = {{"y", at}};
        tp.time = legs[i].ms;
        tp.easing = legs[i].easing;
        auto next = weakStep.lock();
        tp.onComplete = [next, i] {
            if (next) (*next)(i + 1);
        };
        visit().to(o, tp);
    };
    (*step)(0);
}

void ModeGame::pieceFound(CellPos at) {
    const MapCell* c = cell(at);
    if (!c || !effectGroup) return;
    auto piece = setImage(env(), *effectGroup, "image/battle/piece.png");
    piece->xScale = piece->yScale = 0.25;
    piece->x = c->x;
    piece->y = c->y;
    platform::TweenParams rise;
    rise.props = {{"xScale", 0.5}, {"yScale", 0.5}, {"y", c->y - 30}};
    rise.time = 300;
    rise.easing = platform::Easing::OutQuad;
    rise.onComplete = [this, w = platform::WeakObject(piece)] {
        auto o = w.lock();
        if (!o || !o->exists()) return;
        game.sound.play("sound/piece.wav");
        platform::TweenParams spin;
        spin.props = {{"rotation", o->rotation + 720}};
        spin.time = 300;
        spin.onComplete = [this, w] {
            auto p = w.lock();
            if (!p || !p->exists()) return;
            platform::TweenParams fade;
            fade.props = {{"alpha", 0}};
            fade.time = 300;
            fade.easing = platform::Easing::OutQuad;
            removeLater(fade, p);
            visit().to(p, fade);
        };
        visit().to(o, spin);
    };
    visit().to(piece, rise);
}

}  // namespace game
