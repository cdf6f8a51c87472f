#include "screens/units/mode_org.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/paid_chain.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/scroll.h"
#include "core/view_names.h"
#include "core/widgets.h"
#include "rules/chara_data.h"
#include "rules/party_rules.h"
#include "rules/rule_formulas.h"
#include "rules/unit_touch.h"

namespace game {

namespace {

constexpr double kSlotY = 120;
constexpr double kLineY = 165;
constexpr double kOkX = 221.5;
constexpr double kButtonGap = 4;
constexpr platform::Color kDarkRed{80, 0, 0, 255};
constexpr platform::Color kRed{255, 0, 0, 255};

std::string partyColumn(std::int64_t partyno) {
    return "data" + std::to_string(partyno);
}

const PartySlots* partyInUse(Game& game) {
    if (!game.state.PARTY || !game.state.MASTERS) return nullptr;
    return game.state.PARTY->party(static_cast<int>(game.state.MASTERS->partyno));
}

}  // namespace

PaidChain ModeOrg::commitChain(Game& game, const PartySlots& before, const PartySlots& after) {
    PlayState& s = game.state;
    const FieldList key{{"id", FieldValue(s.AID)}};
    const std::string column = partyColumn(s.MASTERS->partyno);
    PaidChain chain{"partySave"};
    chain.steps.push_back(ChainStep::save("parties", key, {{column, FieldValue(after.join())}},
                                          {{column, FieldValue(before.join())}}));
    std::int64_t leaderno = s.MASTERS->leaderno;
    std::int64_t leaderlv = s.MASTERS->leaderlv;
    if (auto it = s.UNITS.find(after.slot(PartySlots::kLeaderSlot)); it != s.UNITS.end()) {
        leaderno = it->second.no;
        leaderlv = it->second.lv;
    }
    ChainStep leader = ChainStep::save(
        "masters", key, {{"leaderno", FieldValue(leaderno)}, {"leaderlv", FieldValue(leaderlv)}},
        {{"leaderno", FieldValue(s.MASTERS->leaderno)},
         {"leaderlv", FieldValue(s.MASTERS->leaderlv)}});
    leader.autoTime = true;
    chain.steps.push_back(std::move(leader));
    s.MASTERS->leaderno = leaderno;
    s.MASTERS->leaderlv = leaderlv;
    return chain;
}

void ModeOrg::init(const Post&) {
    edit = PartyEdit{};
    if (const PartySlots* p = partyInUse(game)) edit.slots = *p;
    enterGrid(GridScreen::Org, 110, "image/home/title_org.png", [this] {
        edit.crip.reset();
        selectMark_ = del(selectMark_);
    });
    const DrawEnv env = game.drawEnv();
    auto panel = setImage(env, *header_, "image/home/number_base.png");
    panel->xScale = panel->yScale = 0.5;
    panel->x = 70;
    panel->y = kLineY;
    auto clear = setImage(env, *header_, "image/home/org_clear.png");
    clear->xScale = clear->yScale = 0.5;
    clear->x = 283.7;
    clear->y = kLineY;
    clear->name = "clear";
    clearLeft_ = clear->x - clear->contentWidth() / 2;
    clear->addTapListener([this](const platform::TapEvent&) {
        game.sound.play("sound/click.wav");
        if (edit.tapClear()) rebuild();
        return true;
    });
    mode = 1;
}

void ModeOrg::play(const platform::FrameEvent&) {
    if (mode == 1) {
        loadUnits();
        mode = 2;
    } else if (mode == 2) {
        mode = 0;
        build();
    }
}

void ModeOrg::rebuild() {
    edit.crip.reset();
    dy_ = grid_->y;
    mode = 2;
}

void ModeOrg::build() {
    resetViewB(*slots_);
    resetViewB(*headerTexts_);
    selectMark_ = nullptr;
    grid_->y = dy_;
    GridBuild setup;
    setup.screen = GridScreen::Org;
    setup.sortKey = sortKeyAt(sortCase);
    setup.layer = grid_;
    setup.statusLayer = gm.status_view();
    setup.costLabel = true;
    setup.facts = [this](const UnitRecord& u) {
        GridUnitFacts f;
        f.inEditedParty = partyThisSetCheck(u.index, edit.slots);
        return f;
    };
    setup.onTap = [this](const GridPiece& p) {
        if (edit.tapFreeUnit(p.position, std::to_string(p.index))) {
            rebuild();
        } else {
            makeSelectMark(p.x, p.y, *grid_);
        }
    };
    buildGrid(*this, unitList, setup);
    drawSlots();
    drawUnitCount(*this, *headerTexts_, game.state.UNITS.size());
    drawHeaderTexts();
    gm.nowLoadingGroup().stopFunc();
}

void ModeOrg::drawSlots() {
    const DrawEnv env = game.drawEnv();
    const auto& lock = game.state.LOCK ? *game.state.LOCK : std::map<std::string, bool>{};
    partyCost = 0;
    for (int slot = 1; slot <= PartySlots::kSlotCount; ++slot) {
        const double x = gridPieceCentre(slot).x;
        const std::string& index = edit.slots.slot(slot);
        const auto it = game.state.UNITS.find(index);
        if (index == "0" || it == game.state.UNITS.end()) {
            auto empty = setImage(env, *slots_, "image/home/piece_non.png");
            empty->xScale = empty->yScale = 0.5;
            empty->x = x;
            empty->y = kSlotY;
            continue;
        }
        const UnitRecord& unit = it->second;
        const CharaRecord chara = lookupCharaData(static_cast<int>(unit.no));
        auto piece = makeCharaPiece(env, "player", {static_cast<int>(unit.no), chara.atb});
        slots_->insert(piece);
        if (piece->width() > 0) piece->xScale = piece->yScale = kGridPiece / piece->width();
        piece->x = x;
        piece->y = kSlotY;
        setLongTouch(*this, piece, gm.status_view(), index);
        drawLevelLabel(*this, *slots_, "Lv" + std::to_string(unit.lv), x, kSlotY);
        drawCostLabel(*this, *slots_, chara.cost.value_or(0), x, kSlotY);
        if (lock.contains(index)) drawLockKey(*this, *slots_, x, kSlotY);
        partyCost += chara.cost.value_or(0);
    }
    // Slot taps land on transparent anchors over the slot pieces.
    for (int slot = 1; slot <= PartySlots::kSlotCount; ++slot) {
        auto anchor = slots_->newRect(gridPieceCentre(slot).x, kSlotY, kGridPiece, kGridPiece);
        anchor->alpha = 0;
        anchor->isHitTestable = true;
        anchor->name = "slot" + std::to_string(slot);
        anchor->addTapListener([this, slot](const platform::TapEvent&) {
            game.sound.play("sound/click.wav");
            if (edit.tapSlot(slot)) {
                rebuild();
            } else {
                makeSelectMark(gridPieceCentre(slot).x, kSlotY, *slots_);
            }
            return true;
        });
    }
}

void ModeOrg::drawHeaderTexts() {
    const DrawEnv env = game.drawEnv();
    const std::int64_t limit = getCost(game.state.MASTERS ? game.state.MASTERS->lv : 1);
    const bool over = partyCost > limit;
    auto label = drawText(env, "コスト", 0, 0, 12, over ? kRed : kDarkRed, TextStyle::Plain);
    headerTexts_->insert(label);
    label->x = 30 + label->contentWidth() / 2;
    label->y = kLineY;
    auto value = drawText(env, std::to_string(partyCost) + "/" + std::to_string(limit), 0, 0, 12,
                          over ? kRed : kDarkRed, TextStyle::Plain);
    headerTexts_->insert(value);
    value->x = 125 - value->contentWidth() / 2;
    value->y = kLineY;
    value->name = "cost";
    const bool noLeader = edit.slots.slot(PartySlots::kLeaderSlot) == "0";
    auto badge = setImage(env, *headerTexts_, "image/home/leader.png");
    badge->xScale = badge->yScale = 0.5;
    badge->x = gridPieceCentre(PartySlots::kLeaderSlot).x;
    badge->y = kSlotY + 32;
    if (noLeader) badge->setFillColor(255, 0, 0);
    okEnabled = !edit.partyAllEmptyCheck() && !over && !noLeader;
    auto ok = setImage(env, *headerTexts_, "image/ui/ok.png");
    ok->xScale = ok->yScale = 0.5;
    ok->x = kOkX;
    ok->y = kLineY;
    ok->name = "ok";
    // A picture wider than the room before the clear button is shrunk to it, so neither takes
    // the other's taps.
    const double room = 2 * (clearLeft_ - kButtonGap - kOkX);
    if (ok->contentWidth() > room && room > 0) {
        const double s = room / ok->contentWidth();
        ok->xScale *= s;
        ok->yScale *= s;
    }
    if (okEnabled) {
        Push(game, ok, [this](const platform::TapEvent&) { commit(); });
    } else {
        ok->setFillColor(100, 100, 100);
    }
}

void ModeOrg::makeSelectMark(double x, double y, platform::Group& group) {
    selectMark_ = del(selectMark_);
    auto cursor = makeSelectCursor(game.drawEnv());
    group.insert(cursor);
    if (cursor->width() > 0) cursor->xScale = cursor->yScale = kGridPiece / cursor->width();
    cursor->x = x;
    cursor->y = y;
    cursor->name = "selectMark";
    selectMark_ = cursor;
}

void ModeOrg::commit() {
    const PartySlots* current = partyInUse(game);
    if (!current || *current == edit.slots) {
        gm.setView(views::mode_org_front, std::nullopt, "downup");
        return;
    }
    const PartySlots before = *current;
    *game.state.PARTY->party(static_cast<int>(game.state.MASTERS->partyno)) = edit.slots;
    gm.nowLoadingGroup().playFunc();
    PaidChain chain = commitChain(game, before, edit.slots);
    Game& g = game;
    chain.effects.push_back([&g] {
        g.gm().nowLoadingGroup().stopFunc();
        if (!g.gm().setView(views::mode_org_front, std::nullopt, "downup"))
            g.gm().requestView(views::mode_org_front);
    });
    game.paidChains.run(std::move(chain));
}

void ModeOrg::final() {
    leaveGrid();
    selectMark_ = nullptr;
}

}  // namespace game
