/*
 * Draws the party strip into the caller's group and lets arrows or a drag change the party in use.
 * Both inputs end in switchParty, which changes partyno in memory, slides the tokens out and then
 * has drawStrip rebuild the whole strip. The group itself carries the strip's state: the
 * "switching" flag and the token group attached as "g". The server hears of a change only when the
 * commit returned by partyView runs and finds partyno different from partynoOld.
 */
#include "rules/party_view.h"

#include <map>
#include <string>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/view.h"
#include "core/widgets.h"
#include "platform/log.h"
#include "rules/chara_data.h"
#include "rules/unit_status_hook.h"

namespace game {

namespace {

constexpr double kTokenSize = 51;
constexpr double kLeftArrowX = 15;
constexpr double kRightArrowX = 305;
constexpr double kSlideOutPrevious = 480;
constexpr double kSlideOutNext = -160;
constexpr const char* kLockKey = "lock";

using Strip = std::shared_ptr<platform::Group>;

// LOCK from its file: a missing or empty file gives an empty map, written back; a file that is
// not a JSON object is logged and left as it is, and nothing counts as locked.
const std::map<std::string, bool>& loadLock(Game& game) {
    auto& lock = game.state.LOCK;
    lock.emplace();
    lock->clear();
    const std::optional<std::string> text = game.files.dataLoadSys(kLockKey);
    if (!text || text->empty()) {
        game.files.dataSaveSys(kLockKey, "{}");
        return *lock;
    }
    const platform::Json json = platform::parseJsonValue(*text);
    if (!json.is_object()) {
        platform::Log::get().once(platform::LogLevel::Warn, "lock-file",
                                  "the lock file is not a JSON object; no unit shows as locked");
        return *lock;
    }
    // A key counts as locked unless its value is exactly false, so {"12": true, "13": false, "14":
    // 1} locks 12 and 14. Keys set to false must stay out of the map, because drawStrip tests only
    // whether a key is present.
    for (const auto& [key, value] : json.items())
        if (!value.is_boolean() || value.get<bool>()) (*lock)[key] = true;
    return *lock;
}

const UnitRecord* unitOf(const Game& game, const std::string& index) {
    if (index == "0") return nullptr;
    const auto it = game.state.UNITS.find(index);
    if (it != game.state.UNITS.end()) return &it->second;
    // The log key includes the serial, so each missing unit gets a warning of its own.
    platform::Log::get().once(
        platform::LogLevel::Warn, "party-missing-unit:" + index,
        "a party slot names unit " + index + ", which the player does not own; shown as empty");
    return nullptr;
}

void drawStrip(View& view, double y, const Strip& group, const Strip& statusGroup,
               std::optional<std::int64_t> partyNo);

void switchParty(View& view, double y, const Strip& group, int step) {
    Game& game = view.game;
    // The flag drops further taps and drags while a slide runs; drawStrip clears it when the new
    // strip stands.
    if (!game.state.MASTERS || group->vars.value("switching", false)) return;
    group->vars["switching"] = true;
    game.sound.play("sound/cancel.wav");
    auto& masters = *game.state.MASTERS;
    // The number changes before the slide starts, so a commit during the slide already saves the
    // new party.
    masters.partyno = switchedPartyNo(masters.partyno, step, game.state.PARTY_MAX);
    auto* g = group->attachedAs<Strip>("g");
    if (!g || !*g) return;
    platform::TweenParams slide;
    // Only the token group moves and fades; the base, the arrows and the number stay until the
    // redraw. The previous party sends the tokens to the right and the next one to the left, the
    // way the finger drags.
    slide.props = {{"x", step < 0 ? kSlideOutPrevious : kSlideOutNext}, {"alpha", 0}};
    slide.time = kPartySlideMs;
    // A strip removed meanwhile stops the slide, and with it the redraw.
    slide.onComplete = [&view, y, weak = std::weak_ptr<platform::Group>(group)] {
        // No party number is passed, so a redraw after a switch can never become the starting
        // point that the commit compares with.
        if (auto strip = weak.lock(); platform::alive(strip))
            drawStrip(view, y, strip, view.gm.status_view(), std::nullopt);
    };
    game.platform.tweens().to(*g, std::move(slide));
}

void drawToken(View& view, platform::Group& g, double x, double y, const std::string& index,
               const UnitRecord* unit, bool locked, const Strip& statusGroup) {
    const DrawEnv env = view.game.drawEnv();
    if (!unit) {
        auto empty = setImage(env, g, "image/home/piece_non.png");
        // Scales the empty frame to the token size: an image 102 wide gets 0.5. The width test
        // avoids a division by zero when the image has no size.
        if (empty->width() > 0) empty->xScale = empty->yScale = kTokenSize / empty->width();
        empty->x = x;
        empty->y = y;
        return;
    }
    const int no = static_cast<int>(unit->no);
    auto piece = makeCharaPiece(env, UnitType::player, {no, lookupCharaData(no).atb});
    g.insert(piece);
    piece->x = x;
    piece->y = y;
    piece->name = "party_" + index;
    piece->addTapListener([&view, statusGroup, index](const platform::TapEvent&) {
        openUnitStatus(view, statusGroup, index);
        return true;
    });
    auto lv = drawText(env, "Lv", 0, 0, 7);
    lv->x = x + 4;
    lv->y = y + 19;
    g.insert(lv);
    drawNumOld(env, g, static_cast<double>(unit->lv), x + 12, y + 19, NumAlign::Right,
               {.prefix = "lv_", .spacing = 6, .scale = 0.35, .rgba = std::nullopt});
    if (locked) {
        auto key = setImage(env, g, "image/ui/key_s.png");
        key->xScale = key->yScale = 0.5;
        key->x = x + 18;
        key->y = y - 18;
    }
}

void drawStrip(View& view, double y, const Strip& group, const Strip& statusGroup,
               std::optional<std::int64_t> partyNo) {
    Game& game = view.game;
    const DrawEnv env = game.drawEnv();
    // Every draw starts from an emptied group, so the old tokens, arrows and listeners go before
    // new ones are added.
    resetViewB(*group);
    group->vars["switching"] = false;
    // Keeps the first number seen since the last save. If a strip opens with party 2, the player
    // switches to 3 and another strip opens with 3, the value stays 2 and the commit still sees a
    // change.
    if (partyNo && !game.ui.partynoOld) game.ui.partynoOld = *partyNo;
    const std::int64_t partyno = game.state.MASTERS ? game.state.MASTERS->partyno : 1;

    auto base = setImage(env, *group, "image/home/party_base.png");
    base->xScale = base->yScale = 0.5;
    base->x = 160;
    base->y = y;
    // The listeners hang on objects inside this group. Holding it strongly would make the group
    // keep itself alive, so they lock a weak pointer and check that the strip still stands.
    const std::weak_ptr<platform::Group> weak = group;
    for (const int step : {-1, 1}) {
        auto arrow = setImage(env, *group, "image/home/arrow_s.png");
        // Both arrows use one image; the negative scale mirrors it for the next party.
        arrow->xScale = step < 0 ? 0.5 : -0.5;
        arrow->yScale = 0.5;
        arrow->x = step < 0 ? kLeftArrowX : kRightArrowX;
        arrow->y = y;
        arrow->name = step < 0 ? "party_previous" : "party_next";
        arrow->addTapListener([&view, y, weak, step](const platform::TapEvent&) {
            if (auto strip = weak.lock(); platform::alive(strip)) switchParty(view, y, strip, step);
            return true;
        });
    }
    auto drag = std::make_shared<PartyDrag>();
    std::weak_ptr<platform::DisplayObject> weakBase = base;
    // One PartyDrag serves every touch on this base, so Began clears the mark of the touch before.
    // The focus sends later moves to the base even when the finger leaves it, and must be given
    // back on Ended and Cancelled alike or other objects would get no touches.
    base->addTouchListener([&view, y, weak, weakBase, drag](const platform::TouchEvent& e) {
        auto strip = weak.lock();
        if (!platform::alive(strip)) return false;
        auto& stage = view.game.platform.stage();
        switch (e.phase) {
            case platform::TouchPhase::Began:
                drag->mark = 0;
                stage.setFocus(weakBase.lock(), e.id);
                break;
            case platform::TouchPhase::Moved:
                drag->move(e.x, e.xStart);
                break;
            case platform::TouchPhase::Ended:
            case platform::TouchPhase::Cancelled:
                stage.setFocus(nullptr, e.id);
                if (drag->mark != 0) switchParty(view, y, strip, drag->mark);
                break;
        }
        return true;
    });

    // Read again at every draw, so a redraw shows the locks saved since the last one.
    const std::map<std::string, bool>& lock = loadLock(game);
    auto g = group->newGroup();
    group->attached["g"] = g;
    // Without a party the loop below treats every slot as "0" and draws five empty frames.
    const PartySlots* party =
        game.state.PARTY ? game.state.PARTY->party(static_cast<int>(partyno)) : nullptr;
    for (int slot = 1; slot <= PartySlots::kSlotCount; ++slot) {
        const std::string index = party ? party->slot(slot) : "0";
        drawToken(view, *g, partySlotX(slot), y, index, unitOf(game, index), lock.contains(index),
                  statusGroup);
    }
    // The label and the party number sit on the strip's upper edge, over the slots' tops.
    auto label = setImage(env, *group, "image/home/party.png");
    label->xScale = label->yScale = 0.5;
    // Puts the label's right edge 24 points inside the base's right edge. With a base 300 wide and
    // a label 60 wide, its centre is 160 + 150 - 30 - 24 = 256.
    label->x = 160 + base->contentWidth() / 2 - label->contentWidth() / 2 - 24;
    label->y = y - base->contentHeight() / 2;
    drawNumOld(env, *group, static_cast<double>(partyno), label->x + label->contentWidth() / 2 + 6,
               label->y, NumAlign::Right,
               {.prefix = "lv_", .spacing = 7, .scale = 0.5, .rgba = std::nullopt});
}

void commitParty(View& view) {
    Game& game = view.game;
    auto& masters = game.state.MASTERS;
    auto& old = game.ui.partynoOld;
    // Switching away and back, such as 2 to 3 to 2, leaves both numbers equal and sends nothing.
    if (!masters || !old || *old == masters->partyno) return;
    // Cleared before the request goes out, so a second call sends nothing and the next strip
    // opened records a new starting number.
    old.reset();
    const PartySlots* party =
        game.state.PARTY ? game.state.PARTY->party(static_cast<int>(masters->partyno)) : nullptr;
    if (party) {
        // With an empty leader slot or an unknown unit, leaderno and leaderlv keep their values
        // and are sent as they are.
        if (const UnitRecord* leader = unitOf(game, party->slot(PartySlots::kLeaderSlot))) {
            masters->leaderno = leader->no;
            masters->leaderlv = leader->lv;
        }
    }
    game.remote.saveDB("masters", {{"id", FieldValue(game.state.AID)}},
                       rowValues(*masters, {"partyno", "leaderno", "leaderlv"}),
                       game.ui.guard.wrap([&view](const HttpResult& r) {
                           if (classifyReply(r).kind == ReplyKind::TransportError)
                               NetworkErrorMessage(view);
                       }),
                       true);
}

}  // namespace

void PartyDrag::move(double x, double xStart) {
    // Each move is measured from the start, and one within 50 points leaves the mark alone. From a
    // start at 100, a move to 160 marks -1, going back to 130 keeps it, and 40 turns it to 1.
    if (x - xStart > kPartyDragPoints) mark = -1;
    if (xStart - x > kPartyDragPoints) mark = 1;
}

std::optional<int> swipeTarget(int listIndex, int mark, int size) {
    // Unlike switchedPartyNo this does not wrap: in a list of 3, mark -1 at position 1 gives
    // nothing.
    if (mark < 0 && listIndex > 1) return listIndex - 1;
    if (mark > 0 && listIndex < size) return listIndex + 1;
    return std::nullopt;
}

std::int64_t switchedPartyNo(std::int64_t partyno, int step, int partyMax) {
    // With partyMax 5, a step of +1 from 5 gives 6 and wraps to 1, and -1 from 1 gives 0 and wraps
    // to 5.
    const std::int64_t next = partyno + step;
    if (next < 1) return partyMax;
    if (next > partyMax) return 1;
    return next;
}

double partySlotX(int slot) {
    // The floating-point factor keeps the fraction: slot 1 lies at 53.3, slot 3 at 160 and slot 5
    // at 266.7.
    return 160.0 * slot / 3;
}

PartyCommit partyView(View& view, double y, const std::shared_ptr<platform::Group>& group,
                      const std::shared_ptr<platform::Group>& statusGroup,
                      std::optional<std::int64_t> partyNo) {
    // Without a group nothing is drawn, yet the caller still gets a working commit. The commit
    // refers to the view, which must outlive it.
    if (group) drawStrip(view, y, group, statusGroup, partyNo);
    return [&view] { commitParty(view); };
}

}  // namespace game
