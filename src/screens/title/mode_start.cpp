/*
 * Runs a new player's first session as a small state machine kept in now_. play() takes the
 * pending step out of the visit and runs it; timers, scene ends, the confirmation window and
 * server replies do no more than write the next step or ask for the next view. The path is
 * Opening, Choice, then Grant for a player without units or straight to Battle for one who has
 * them. The grant must be followed by a fresh read of units and parties, since the leader is
 * looked up in game.state just before the battle.
 */
#include "screens/title/mode_start.h"

#include <string>
#include <utility>

#include "core/draw_kit.h"
#include "core/game.h"
#include "core/loading_overlay.h"
#include "core/message_window.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/remote_table.h"
#include "core/scene_manager.h"
#include "core/story_player.h"
#include "core/text_data.h"
#include "platform/log.h"
#include "rules/adv_data.h"
#include "rules/chara_data.h"
#include "rules/unit_collection.h"
#include "screens/title/player_rows_load.h"
#include "screens/title/starter_grant.h"

namespace game {

namespace {

const platform::Color kWhite{255, 255, 255, 255};

// The keyed text of each starter's description.
constexpr std::pair<std::int64_t, const char*> kDescriptions[] = {
    {1, "start.chara1"}, {4, "start.chara4"}, {7, "start.chara7"}, {10, "start.chara10"}};

}  // namespace

ModeStart::ModeStart(Game& g) : View(g) {}
ModeStart::~ModeStart() = default;

std::string ModeStart::starterDescription(std::int64_t no, std::string_view lang) {
    for (const auto& [n, key] : kDescriptions)
        if (n == no) return getTextData(key, lang);
    return {};
}

void ModeStart::init(const Post&) {
    beginVisit(now_);
    now_->screen = gm.camera()->newGroup();
    now_->screen->name = "start";
    now_->back = now_->screen->newGroup();
    now_->back->name = "start_back";
    now_->charaGroup = now_->screen->newGroup();
    now_->charaGroup->name = "start_chara";
    // Children of this group and of the name group appear 80 higher than their own y. Things
    // placed in the other groups must subtract kLift themselves to line up, as the arrows do.
    now_->charaGroup->y = -kLift;
    now_->nameGroup = now_->screen->newGroup();
    now_->nameGroup->name = "start_name";
    now_->nameGroup->y = -kLift;
    now_->front = now_->screen->newGroup();
    now_->front->name = "start_front";

    // Cleared, so that the next screen's music starts whatever it asks for.
    game.bgm.stop(kMusicFadeFrames);
    game.bgm.filename.clear();

    gm.nowLoadingGroup().stopFunc();
    // The timer just writes the step; the scene starts in the play() that follows.
    visit().performWithDelay(kOpeningDelayMs,
                             [this](const platform::TimerEvent&) { now_->step = Step::Opening; });
}

void ModeStart::play(const platform::FrameEvent&) {
    const Step step = now_->step;
    // Cleared before the step runs, so that a step runs once and a callback that fires inside the
    // switch can still set the next one. Clearing afterwards would wipe out that new step.
    now_->step = Step::Idle;
    switch (step) {
        case Step::Opening:
            makeADV(*this, getAdvData("story_1", game.state), nullptr,
                    visit().guard([this] { now_->step = Step::Choice; }));
            break;
        case Step::Choice:
            buildChoice();
            break;
        case Step::Grant:
            grantStarters();
            break;
        case Step::Battle:
            leaderAndBattle();
            break;
        case Step::Idle:
            break;
    }
}

void ModeStart::final() {
    if (!now_) return;
    // The carousel was handed the chara and name groups, so it goes before they are deleted.
    now_->carousel.reset();
    // A scene still playing belongs to this screen: it stops without its end.
    resetView(*this, {"front_adv"});
    // The other four groups were made inside screen, so clearing it covers them as well.
    if (now_->screen && now_->screen->exists()) allDelete(*now_->screen);
    del(now_->screen);
    now_.reset();
}

// ---------------------------------------------------------------- choice

void ModeStart::buildChoice() {
    const DrawEnv env = game.drawEnv();
    // The callback outlives this method, so it holds its own copy of env. It sets the text by its
    // centre: a text 200 wide gets x 130, which puts its left edge at 30.
    now_->carousel = std::make_shared<CharaCarousel>(
        *this, now_->charaGroup, now_->nameGroup,
        [env](platform::Group& group, const CharaCarousel::Figure& front,
              const std::shared_ptr<platform::Rect>&, double plateBottom) {
            auto text =
                drawText(env, starterDescription(front.no, env.langMaster), 0, 0, 14, kWhite);
            text->name = "start_description";
            text->x = 30 + text->contentWidth() / 2;
            text->y = plateBottom + 6 + text->contentHeight() / 2;
            group.insert(text);
        });
    for (std::int64_t no : kStarters) now_->carousel->addFigure(no);
    now_->carousel->start();

    auto back = setImage(env, *now_->back, "image/quest/back_quest.png");
    back->name = "start_background";
    back->xScale = back->yScale = 0.5;
    back->x = platform::kStageWidth / 2;
    back->y = platform::kStageHeight / 2;
    back->alpha = 0.25;
    // A single figure has nothing to turn to. The swipe area is centred at 175 and 350 high, so it
    // spans y 0 to 350 and leaves the OK button at 430 free.
    if (now_->carousel->chara.size() > 1) {
        now_->carousel->makeArrows(*now_->front, CharaCarousel::kCenterY - kLift, 22, 298);
        now_->carousel->makeSwipeArea(*now_->back, platform::kStageWidth / 2, 175,
                                      platform::kStageWidth, 350);
    }
    auto heading = drawText(env, game.text("start.heading"), 0, 0, 16, kWhite, TextStyle::Full);
    heading->name = "start_heading";
    heading->x = platform::kStageWidth / 2;
    heading->y = 30;
    now_->front->insert(heading);

    auto ok = setImage(env, *now_->front, "image/ui/ok.png");
    ok->name = "start_ok";
    ok->xScale = ok->yScale = 0.5;
    ok->x = platform::kStageWidth / 2;
    ok->y = 430;
    Push(game, ok, [this](const platform::TapEvent&) { confirm(); });
}

void ModeStart::confirm() {
    if (!now_->carousel || !now_->carousel->front()) return;
    // Copied at the tap, so the unit confirmed is the one named in the question, whatever the
    // carousel shows by then.
    const std::int64_t no = now_->carousel->frontNo;
    const std::string art = "image/document/chara_b/" + std::to_string(no) + ".png";
    MessageContent c;
    c.souce = {game.text("start.sure", {lookupCharaData(static_cast<int>(no)).name})};
    MessageImage picture;
    picture.name = art;
    picture.tapFunc = [] {};
    MessageImage yes;
    yes.name = "image/ui/button_yes.png";
    yes.props = {{"x", 220}, {"y", 320}};
    yes.tapFunc = visit().guard([this, no] {
        now_->pick = no;
        // A player who already holds units gets no starters.
        const bool fresh = game.state.PLAYERS && game.state.PLAYERS->unitindex == 1;
        // Without a loaded player row fresh is false as well, and the way leads straight to the
        // battle with no grant.
        now_->step = fresh ? Step::Grant : Step::Battle;
    });
    MessageImage notYet;
    notYet.name = "image/ui/button_no.png";
    notYet.props = {{"x", 100}, {"y", 320}};
    // The step stays Idle, so the choice stands as it was and OK can be tapped again.
    notYet.tapFunc = [] {};
    c.souceImage = {{picture, yes, notYet}};
    makeMessage(*this, std::move(c));
}

// ---------------------------------------------------------------- grant

void ModeStart::grantStarters() {
    gm.nowLoadingGroup().playFunc();
    // This read tells whether a party already stands. A row and NoData are both good answers, and
    // the grant is built from which one came; other replies end in the network alert.
    game.remote.loadDB(
        "parties", "first", LoadParams{{{"id", game.state.AID}}},
        visit().guard([this](const HttpResult& r) {
            const ReplyKind kind = classifyReply(r).kind;
            if (kind != ReplyKind::Json && kind != ReplyKind::NoData)
                return NetworkErrorMessage(*this);
            StarterGrant grant = starterGrant(game.state, now_->pick, kind == ReplyKind::NoData);
            // Kept: the book rows follow the units even when the screen is gone.
            grant.chain.effects.push_back(
                [&g = game, books = std::move(grant.newBooks)] { addBooks(g, books); });
            // Guarded, unlike the effect before it: the reload serves this screen's next step and
            // is dropped once the visit is over.
            grant.chain.effects.push_back(visit().guard([this] { afterGrant(); }));
            game.paidChains.run(std::move(grant.chain));
        }));
}

void ModeStart::afterGrant() {
    gm.nowLoadingGroup().playFunc();
    // The parties are read after the units are in, and Battle is set after both, because
    // leaderAndBattle() looks up the party's leader among the units in game.state.
    loadPlayerUnits(*this,
                    [this] { loadPlayerParties(*this, [this] { now_->step = Step::Battle; }); });
}

// ---------------------------------------------------------------- leader and battle

void ModeStart::leaderAndBattle() {
    now_->carousel.reset();
    // The back group is left out, so the background picture stays for the second scene.
    for (const auto& g : {now_->charaGroup, now_->nameGroup, now_->front})
        if (g && g->exists()) allDelete(*g);
    gm.nowLoadingGroup().stopFunc();

    // The unit in the leader's slot, which is the pick unless an earlier
    // grant stands there.
    PlayState& s = game.state;
    // The pick at the starter level is the fallback if a link from profile to party to leader slot
    // to unit is missing. With a pick of 7 and a held unit of number 4, level 12 in that slot, the
    // leader saved is 4 at level 12.
    std::int64_t no = now_->pick, lv = kStarterLevel;
    if (s.MASTERS && s.PARTY) {
        if (const PartySlots* party = s.PARTY->party(static_cast<int>(s.MASTERS->partyno))) {
            const auto it = s.UNITS.find(party->slot(PartySlots::kLeaderSlot));
            if (it != s.UNITS.end()) {
                no = it->second.no;
                lv = it->second.lv;
            }
        }
    }
    // Not waited for: the scene and the battle go on whatever its answer.
    if (auto chain = leaderChain(s, no, lv)) {
        // The leader save holds nothing up: a failure is left to the next start's resume.
        chain->quiet = true;
        game.paidChains.run(std::move(*chain));
    }

    // The battle is asked for when the scene ends. final() stops a running scene without its end,
    // so leaving early starts no battle.
    makeADV(*this, getAdvData("story_2", game.state), nullptr, visit().guard([this] {
        gm.requestView(views::mode_game, Post{{"questtype", "normal"}, {"area", 1}, {"stage", 1}});
    }));
}

}  // namespace game
