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
    screen_ = gm.camera()->newGroup();
    screen_->name = "start";
    back_ = screen_->newGroup();
    back_->name = "start_back";
    charaGroup_ = screen_->newGroup();
    charaGroup_->name = "start_chara";
    charaGroup_->y = -kLift;
    nameGroup_ = screen_->newGroup();
    nameGroup_->name = "start_name";
    nameGroup_->y = -kLift;
    front_ = screen_->newGroup();
    front_->name = "start_front";
    carousel_.reset();
    pick_ = 0;

    // Cleared, so that the next screen's music starts whatever it asks for.
    game.bgm.stop(kMusicFadeFrames);
    game.bgm.filename.clear();

    gm.nowLoadingGroup().stopFunc();
    mode = 0;
    visit().performWithDelay(kOpeningDelayMs, [this](const platform::TimerEvent&) { mode = 1; });
}

void ModeStart::play(const platform::FrameEvent&) {
    switch (mode) {
        case 1:
            mode = 0;
            makeADV(*this, getAdvData("story_1", game.state), nullptr,
                    visit().guard([this] { mode = 2; }));
            break;
        case 2:
            mode = 0;
            buildChoice();
            break;
        case 3:
            mode = 0;
            grantStarters();
            break;
        case 4:
            mode = 0;
            leaderAndBattle();
            break;
        default:
            break;
    }
}

void ModeStart::final() {
    carousel_.reset();
    // A scene still playing belongs to this screen: it stops without its end.
    resetView(*this, {"front_adv"});
    if (screen_ && screen_->exists()) allDelete(*screen_);
    screen_ = del(screen_);
    back_ = charaGroup_ = nameGroup_ = front_ = nullptr;
    mode = 0;
}

// ---------------------------------------------------------------- choice

void ModeStart::buildChoice() {
    const DrawEnv env = game.drawEnv();
    carousel_ = std::make_shared<CharaCarousel>(
        *this, charaGroup_, nameGroup_,
        [env](platform::Group& group, const CharaCarousel::Figure& front,
              const std::shared_ptr<platform::Rect>&, double plateBottom) {
            auto text =
                drawText(env, starterDescription(front.no, env.langMaster), 0, 0, 14, kWhite);
            text->name = "start_description";
            text->x = 30 + text->contentWidth() / 2;
            text->y = plateBottom + 6 + text->contentHeight() / 2;
            group.insert(text);
        });
    for (std::int64_t no : kStarters) carousel_->addFigure(no);
    carousel_->start();

    auto back = setImage(env, *back_, "image/quest/back_quest.png");
    back->name = "start_background";
    back->xScale = back->yScale = 0.5;
    back->x = platform::kStageWidth / 2;
    back->y = platform::kStageHeight / 2;
    back->alpha = 0.25;
    if (carousel_->chara.size() > 1) {
        carousel_->makeArrows(*front_, CharaCarousel::kCenterY - kLift, 22, 298);
        carousel_->makeSwipeArea(*back_, platform::kStageWidth / 2, 175, platform::kStageWidth,
                                 350);
    }
    auto heading = drawText(env, game.text("start.heading"), 0, 0, 16, kWhite, TextStyle::Full);
    heading->name = "start_heading";
    heading->x = platform::kStageWidth / 2;
    heading->y = 30;
    front_->insert(heading);

    auto ok = setImage(env, *front_, "image/ui/ok.png");
    ok->name = "start_ok";
    ok->xScale = ok->yScale = 0.5;
    ok->x = platform::kStageWidth / 2;
    ok->y = 430;
    Push(game, ok, [this](const platform::TapEvent&) { confirm(); });
}

void ModeStart::confirm() {
    if (!carousel_ || !carousel_->front()) return;
    const std::int64_t no = carousel_->frontNo;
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
        pick_ = no;
        // A player who already holds units gets no starters.
        const bool fresh = game.state.PLAYERS && game.state.PLAYERS->unitindex == 1;
        mode = fresh ? 3 : 4;
    });
    MessageImage notYet;
    notYet.name = "image/ui/button_no.png";
    notYet.props = {{"x", 100}, {"y", 320}};
    notYet.tapFunc = [] {};
    c.souceImage = {{picture, yes, notYet}};
    makeMessage(*this, std::move(c));
}

// ---------------------------------------------------------------- grant

void ModeStart::grantStarters() {
    gm.nowLoadingGroup().playFunc();
    game.remote.loadDB(
        "parties", "first", LoadParams{{{"id", game.state.AID}}},
        visit().guard([this](const HttpResult& r) {
            const ReplyKind kind = classifyReply(r).kind;
            if (kind != ReplyKind::Json && kind != ReplyKind::NoData)
                return NetworkErrorMessage(*this);
            StarterGrant grant = starterGrant(game.state, pick_, kind == ReplyKind::NoData);
            // Kept: the book rows follow the units even when the screen is gone.
            grant.chain.effects.push_back(
                [&g = game, books = std::move(grant.newBooks)] { addBooks(g, books); });
            grant.chain.effects.push_back(visit().guard([this] { afterGrant(); }));
            game.paidChains.run(std::move(grant.chain));
        }));
}

void ModeStart::afterGrant() {
    gm.nowLoadingGroup().playFunc();
    loadPlayerUnits(*this, [this] { loadPlayerParties(*this, [this] { mode = 4; }); });
}

// ---------------------------------------------------------------- leader and battle

void ModeStart::leaderAndBattle() {
    carousel_.reset();
    for (const auto& g : {charaGroup_, nameGroup_, front_})
        if (g && g->exists()) allDelete(*g);
    gm.nowLoadingGroup().stopFunc();

    // The unit in the leader's slot, which is the pick unless an earlier
    // grant stands there.
    PlayState& s = game.state;
    std::int64_t no = pick_, lv = kStarterLevel;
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

    makeADV(*this, getAdvData("story_2", game.state), nullptr, visit().guard([this] {
        gm.requestView(views::mode_game, Post{{"questtype", "normal"}, {"area", 1}, {"stage", 1}});
    }));
}

}  // namespace game
