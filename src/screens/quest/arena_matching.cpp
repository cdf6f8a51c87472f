// The arena's opponent search and the start of a match: the open check, an opponent of the
// class, that opponent's party and units with the cost check, then the battle.
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/remote_table.h"
#include "core/rows/row_descriptor.h"
#include "core/scene_manager.h"
#include "platform/log.h"
#include "rules/main_hud.h"
#include "screens/quest/arena_rules.h"
#include "screens/quest/mode_battle_front.h"

namespace game {

namespace {

using platform::Json;

}  // namespace

// The OK button itself does nothing; the follow-up work hangs on the window's close. Without
// onClose the close function stays empty instead of being wrapped by the guard.
void ModeBattleFront::okWindow(std::string text, const char* navi, std::function<void()> onClose) {
    MessageContent content;
    content.souce = {std::move(text)};
    if (navi) content.navi = {navi};
    content.souceImage = {{messageButton("image/ui/ok.png", 160, [] {})}};
    std::function<void()> close;
    if (onClose) close = visit().guard(std::move(onClose));
    makeMessage(*this, std::move(content), std::nullopt, std::move(close));
}

// One query of the search. A transport failure ends in the network message and a reply without
// rows in errorFunc(), so `next` can count on a non-empty list and its callers take rows[0]
// without a test.
void ModeBattleFront::searchStep(const std::string& table, const std::string& statement,
                                 std::function<void(const Json&)> next) {
    game.remote.getDBsql(
        table, statement, visit().guard([this, next = std::move(next)](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::TransportError) {
                NetworkErrorMessage(*this);
                return;
            }
            // "MISS", "null" and anything else without rows: no opponent.
            if (reply.kind != ReplyKind::Json || !reply.json.is_array() || reply.json.empty()) {
                errorFunc();
                return;
            }
            next(reply.json);
        }));
}

// Ends a search without a match. The found data is dropped and the overlay shown for kErrorWaitMs.
// `matching` stays set until the window is closed, so the battle button ignores taps up to then;
// Mode::Main lets play() redraw the panels.
void ModeBattleFront::errorFunc() {
    gm.nowLoadingGroup().playFunc();
    now->enemy = now->enemyParty = now->enemyUnits = Json();
    visit().delay(kErrorWaitMs, [this] {
        gm.nowLoadingGroup().stopFunc();
        okWindow(game.text("battleFront.notFound"), nullptr, [this] {
            now->matching = false;
            now->mode = Mode::Main;
        });
    });
}

void ModeBattleFront::openCheck() {
    loadArenaRow([this](const Json& row) {
        // A row without the flag counts as closed. `matching` is released here because no later
        // step of the search will run to do it.
        if (keyWhole(row, "battleopen").value_or(0) == 0) {
            gm.nowLoadingGroup().stopFunc();
            now->matching = false;
            okWindow(game.text("battleFront.arenaClosed"), "1");
            return;
        }
        searchOpponents();
    });
}

namespace {

// Reads MASTERS and BATTLES untested; searchOpponents() checks both before its first use.
arena::OpponentQuery queryOf(const PlayState& s) {
    return {s.MASTERS->class_, s.AID, arena::battleIds(s.BATTLES->battleid)};
}

}  // namespace

// The search asks masters twice: the id found here is the upper end from which pickOpponent()
// draws a random pivot for the second query. A row without a whole id ends as no opponent found.
void ModeBattleFront::searchOpponents() {
    const PlayState& s = game.state;
    if (!s.MASTERS || !s.BATTLES) {
        NetworkErrorMessage(*this);
        return;
    }
    searchStep("masters", arena::candidateTopStatement(queryOf(s)), [this](const Json& rows) {
        const auto largest = keyWhole(rows[0], "id");
        if (!largest) {
            errorFunc();
            return;
        }
        pickOpponent(*largest);
    });
}

void ModeBattleFront::pickOpponent(std::int64_t largest) {
    const std::int64_t pivot = arena::pivotOf(game.platform.random().fraction(), largest);
    searchStep(
        "masters", arena::opponentStatement(queryOf(game.state), pivot), [this](const Json& rows) {
            // searchStep() passes on no empty list, so the upper bound is at least 0. The chosen
            // row waits in now->enemy until play() sees the new mode and loads the party.
            const auto pick = game.platform.random().intIn(0, static_cast<int>(rows.size()) - 1);
            now->enemy = rows[static_cast<std::size_t>(pick)];
            now->mode = Mode::EnemyParty;
        });
}

void ModeBattleFront::loadEnemyParty() {
    const auto id = keyWhole(now->enemy, "id");
    if (!id) {
        errorFunc();
        return;
    }
    // The first row is kept whole, since loadEnemyUnits() still has to choose the column of the
    // party in use.
    searchStep("parties", arena::partyStatement(*id), [this](const Json& rows) {
        now->enemyParty = rows[0];
        now->mode = Mode::EnemyUnits;
    });
}

void ModeBattleFront::loadEnemyUnits() {
    const auto id = keyWhole(now->enemy, "id");
    // An opponent with partyno 3 fights with the party in column data3; without a number it is
    // data1.
    const std::string column = "data" + std::to_string(keyWhole(now->enemy, "partyno").value_or(1));
    const PartySlots slots = PartySlots::fromText(keyText(now->enemyParty, column));
    const auto statement = id ? arena::unitsStatement(*id, slots) : std::nullopt;
    if (!statement) {
        // Every slot empty: no unit could be found.
        errorFunc();
        return;
    }
    searchStep("units", *statement, [this, slots](const Json& rows) {
        arena::EnemyParty party = arena::enemyPartyOf(rows, slots);
        // Stopped before the cost test, because errorFunc() starts the overlay again itself and
        // announce() opens its window with the overlay gone.
        gm.nowLoadingGroup().stopFunc();
        if (!arena::enemyCostAccepted(party.cost, keyWhole(now->enemy, "lv").value_or(0))) {
            errorFunc();
            return;
        }
        now->enemyUnits = std::move(party.units);
        announce();
    });
}

void ModeBattleFront::announce() {
    // No way back: any close starts the match.
    okWindow(game.text("battleFront.found", {keyText(now->enemy, "name")}), nullptr,
             [this] { startMatch(); });
}

// Saves the opponent's id in battleid before the fight, so that the streak's next search has it in
// its query whatever the battle's result. The background then comes forward in two tweens and the
// battle view is requested. When the save is refused, no battle starts.
void ModeBattleFront::startMatch() {
    PlayState& s = game.state;
    const auto id = keyWhole(now->enemy, "id");
    if (!s.BATTLES || !id) return;
    gm.nowLoadingGroup().playFunc();
    const std::string battleid = arena::appendBattleId(s.BATTLES->battleid, *id);
    game.remote.saveDB("battles", {{"id", s.AID}}, {{"battleid", battleid}},
                       visit().guard([this, battleid](const HttpResult& r) {
                           if (classifyReply(r).kind != ReplyKind::Update) {
                               NetworkErrorMessage(*this);
                               return;
                           }
                           // Held in memory once the server holds it.
                           game.state.BATTLES->battleid = battleid;
                           makeMenu(*this, "del");
                           gm.nowLoadingGroup().stopFunc();
                           game.bgm.stop(25);
                           // The background covers the panels and takes the touches, so that no
                           // button beneath it starts anything during the two seconds of tweens.
                           now->bgGroup->toFront();
                           swallowTouches(*now->bg);
                           const Json post = {{"questtype", "battle"},
                                              {"area", 1},
                                              {"stage", 0},
                                              {"enemyUnits", now->enemyUnits}};
                           // Takes the background from the 0.2 set in init() to full strength in
                           // one second; the zoom begins when this tween completes.
                           platform::TweenParams show;
                           show.props = {{"alpha", 1}};
                           show.time = 1000;
                           // `post` is copied into the callbacks, as they run after the reply
                           // handler has returned.
                           show.onComplete = [this, post] {
                               platform::TweenParams zoom;
                               zoom.props = {{"xScale", 0.65}, {"yScale", 0.65}};
                               zoom.time = 1000;
                               zoom.easing = platform::Easing::OutExpo;
                               zoom.onComplete = [this, post] {
                                   game.bgm.free();
                                   gm.requestView(views::mode_game, post);
                               };
                               visit().to(now->bg, zoom);
                           };
                           visit().to(now->bg, show);
                       }),
                       false);
}

}  // namespace game
